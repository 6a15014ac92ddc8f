#include <stdlib.h>
#include <zlib.h>

#include <algorithm>
#include <new>

#include "export/sample_encoder.h"

namespace {

// zlib's settings for filtered rows, as PNG encoders use them.
constexpr int kCompressionLevel = 4;
constexpr int kWindowBits = 15;
constexpr int kMemoryLevel = 9;
constexpr int kStrategy = Z_DEFAULT_STRATEGY;
constexpr size_t kOutputSize = 64 * 1024;

// The PNG filter types, as the byte before each row names them.
enum Filter : uint8 { kNone = 0, kSub = 1, kUp = 2, kAverage = 3, kPaeth = 4, kFilterCount = 5 };

inline uint8 paeth(uint8 left, uint8 above, uint8 corner) {
  int estimate = (int)left + above - corner;
  int toLeft = abs(estimate - left), toAbove = abs(estimate - above), toCorner = abs(estimate - corner);
  if (toLeft <= toAbove && toLeft <= toCorner) return left;
  return toAbove <= toCorner ? above : corner;
}

inline unsigned signed_size(uint8 value) { return value < 128 ? value : 256u - value; }

// Row `row` filtered by FILTER against the row above it (zeros above the first row) into
// `out`; answers the sum of the filtered bytes taken as signed numbers, the size PNG encoders
// judge a filter by. The first pixel has nothing to its left: zeros stand in.
template <Filter FILTER>
unsigned long filter_row(const uint8* row, const uint8* above, size_t size, size_t pixelBytes,
                         uint8* out) {
  unsigned long sum = 0;
  for (size_t i = 0; i < size; i++) {
    uint8 left = i >= pixelBytes ? row[i - pixelBytes] : 0;
    uint8 predicted = 0;
    if constexpr (FILTER == kSub) predicted = left;
    if constexpr (FILTER == kUp) predicted = above[i];
    if constexpr (FILTER == kAverage) predicted = (uint8)(((unsigned)left + above[i]) / 2);
    if constexpr (FILTER == kPaeth)
      predicted = paeth(left, above[i], i >= pixelBytes ? above[i - pixelBytes] : 0);
    out[i] = (uint8)(row[i] - predicted);
    sum += signed_size(out[i]);
  }
  return sum;
}

using RowFilter = unsigned long (*)(const uint8*, const uint8*, size_t, size_t, uint8*);
constexpr RowFilter kFilters[kFilterCount] = {filter_row<kNone>, filter_row<kSub>, filter_row<kUp>,
                                             filter_row<kAverage>, filter_row<kPaeth>};

class FlateEncoder : public SampleEncoder {
 public:
  FlateEncoder(size_t rowBytes, size_t pixelBytes, Ascii85Writer* text)
      : fRowBytes(rowBytes),
        fPixelBytes(pixelBytes),
        fText(text),
        fAbove(new (std::nothrow) uint8[rowBytes]()),
        fFiltered(new (std::nothrow) uint8[(rowBytes + 1) * 2]),
        fOutput(new (std::nothrow) uint8[kOutputSize]) {
    fStarted = fAbove && fFiltered && fOutput &&
               deflateInit2(&fStream, kCompressionLevel, Z_DEFLATED, kWindowBits, kMemoryLevel,
                            kStrategy) == Z_OK;
  }
  ~FlateEncoder() override {
    if (fStarted) deflateEnd(&fStream);
  }

  bool Ready() const override { return fStarted; }

  void AddRows(const uint8* samples, size_t rows) override {
    for (size_t r = 0; r < rows; r++, samples += fRowBytes) {
      Deflate(BestFiltered(samples), fRowBytes + 1, Z_NO_FLUSH);
      std::copy(samples, samples + fRowBytes, fAbove.get());
    }
  }

  void Finish() override { Deflate(nullptr, 0, Z_FINISH); }

 private:
  // The row led by its filter's byte, in whichever half of fFiltered holds the smallest.
  const uint8* BestFiltered(const uint8* row) {
    uint8* best = fFiltered.get();
    uint8* trial = best + fRowBytes + 1;
    unsigned long bestSum = 0;
    for (uint8 filter = kNone; filter < kFilterCount; filter++) {
      unsigned long sum = kFilters[filter](row, fAbove.get(), fRowBytes, fPixelBytes, trial + 1);
      if (filter == kNone || sum < bestSum) {
        trial[0] = filter;
        std::swap(best, trial);
        bestSum = sum;
      }
    }
    return best;
  }

  void Deflate(const uint8* bytes, size_t size, int flush) {
    fStream.next_in = const_cast<Bytef*>(bytes);
    fStream.avail_in = (uInt)size;
    do {
      fStream.next_out = fOutput.get();
      fStream.avail_out = kOutputSize;
      deflate(&fStream, flush);
      fText->Add(fOutput.get(), kOutputSize - fStream.avail_out);
    } while (fStream.avail_out == 0 || (flush == Z_FINISH && fStream.avail_in > 0));
  }

  size_t fRowBytes;
  size_t fPixelBytes;
  Ascii85Writer* fText;
  std::unique_ptr<uint8[]> fAbove;
  std::unique_ptr<uint8[]> fFiltered;  // two rows with their filter bytes: the best and a trial
  std::unique_ptr<uint8[]> fOutput;
  z_stream fStream = {};
  bool fStarted = false;
};

}  // namespace

std::unique_ptr<SampleEncoder> make_flate_encoder(size_t rowBytes, size_t pixelBytes,
                                                  Ascii85Writer* text) {
  return std::make_unique<FlateEncoder>(rowBytes, pixelBytes, text);
}
