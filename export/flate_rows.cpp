#include <stdlib.h>
#include <zlib.h>

#include <algorithm>
#include <new>

#include "export/sample_encoder.h"

namespace {

// zlib's settings. Rows of 8-bit samples, each filtered, go through its run-length matching
// (Z_RLE): filtered rows hold few long repeats but many short runs of one byte, and a photo
// comes smaller than with its general matching, in half the time. Black-and-white rows, an
// eighth as many bytes, go unfiltered (a filter mixes the bits of neighbouring pixels) through
// its best general matching.
constexpr int kFilteredLevel = 6;
constexpr int kFilteredStrategy = Z_RLE;
constexpr int kBitsLevel = 7;
constexpr int kBitsStrategy = Z_DEFAULT_STRATEGY;
constexpr int kWindowBits = 15;
constexpr int kMemoryLevel = 9;
constexpr size_t kOutputSize = 64 * 1024;

// The PNG filter types, as the byte before each row names them.
enum Filter : uint8 { kNone = 0, kSub = 1, kUp = 2, kAverage = 3, kPaeth = 4, kFilterCount = 5 };

inline unsigned signed_size(uint8 value) { return value < 128 ? value : 256u - value; }

// PNG's Paeth predictor, without branches: of left, above and the corner, the one nearest to
// left + above - corner, ties going to left, then above.
inline uint8 paeth(uint8 left, uint8 above, uint8 corner) {
  int toLeft = abs((int)above - corner), toAbove = abs((int)left - corner);
  int toCorner = abs((int)left + above - 2 * corner);
  uint8 aboveOrCorner = toAbove <= toCorner ? above : corner;
  return toLeft <= toAbove && toLeft <= toCorner ? left : aboveOrCorner;
}

template <Filter FILTER>
inline uint8 predicted(uint8 left, uint8 above, uint8 corner) {
  if constexpr (FILTER == kSub) return left;
  if constexpr (FILTER == kUp) return above;
  if constexpr (FILTER == kAverage) return (uint8)(((unsigned)left + above) / 2);
  if constexpr (FILTER == kPaeth) return paeth(left, above, corner);
  return 0;
}

// Row `row` filtered by FILTER against the row above it (zeros above the first row) into
// `out`; answers the sum of the filtered bytes taken as signed numbers, the size PNG encoders
// judge a filter by. The first pixel has nothing to its left: zeros stand in.
template <Filter FILTER, size_t PIXEL>
unsigned long filter_row(const uint8* row, const uint8* above, size_t size, uint8* out) {
  unsigned long sum = 0;
  size_t first = size < PIXEL ? size : PIXEL;
  for (size_t i = 0; i < first; i++) {
    out[i] = (uint8)(row[i] - predicted<FILTER>(0, above[i], 0));
    sum += signed_size(out[i]);
  }
  for (size_t i = first; i < size; i++) {
    out[i] = (uint8)(row[i] - predicted<FILTER>(row[i - PIXEL], above[i], above[i - PIXEL]));
    sum += signed_size(out[i]);
  }
  return sum;
}

using RowFilter = unsigned long (*)(const uint8*, const uint8*, size_t, uint8*);

template <size_t PIXEL>
constexpr RowFilter kFilters[kFilterCount] = {
    filter_row<kNone, PIXEL>, filter_row<kSub, PIXEL>, filter_row<kUp, PIXEL>,
    filter_row<kAverage, PIXEL>, filter_row<kPaeth, PIXEL>};

class FlateEncoder : public SampleEncoder {
 public:
  FlateEncoder(size_t rowBytes, size_t pixelBytes, bool filtered, Ascii85Writer* text)
      : fRowBytes(rowBytes),
        fFilters(!filtered ? nullptr : pixelBytes == 3 ? kFilters<3> : kFilters<1>),
        fText(text),
        fAbove(new (std::nothrow) uint8[rowBytes]()),
        fFiltered(new (std::nothrow) uint8[(rowBytes + 1) * 2]),
        fOutput(new (std::nothrow) uint8[kOutputSize]) {
    fStarted = fAbove && fFiltered && fOutput &&
               deflateInit2(&fStream, filtered ? kFilteredLevel : kBitsLevel, Z_DEFLATED,
                            kWindowBits, kMemoryLevel,
                            filtered ? kFilteredStrategy : kBitsStrategy) == Z_OK;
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
    if (fFilters == nullptr) {
      best[0] = kNone;
      std::copy(row, row + fRowBytes, best + 1);
      return best;
    }
    unsigned long bestSum = 0;
    for (uint8 filter = kNone; filter < kFilterCount; filter++) {
      unsigned long sum = fFilters[filter](row, fAbove.get(), fRowBytes, trial + 1);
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
  const RowFilter* fFilters;  // null: every row unfiltered
  Ascii85Writer* fText;
  std::unique_ptr<uint8[]> fAbove;
  std::unique_ptr<uint8[]> fFiltered;  // two rows with their filter bytes: the best and a trial
  std::unique_ptr<uint8[]> fOutput;
  z_stream fStream = {};
  bool fStarted = false;
};

}  // namespace

std::unique_ptr<SampleEncoder> make_flate_encoder(size_t rowBytes, size_t pixelBytes,
                                                  bool filtered, Ascii85Writer* text) {
  return std::make_unique<FlateEncoder>(rowBytes, pixelBytes, filtered, text);
}
