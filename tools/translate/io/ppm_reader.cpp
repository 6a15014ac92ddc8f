/*
 * Reads the netpbm kinds P1 to P6 as rows of opaque blue, green, red, alpha pixels. Rewind, which
 * Open also uses, parses the header, checks that the file is long enough and leaves the stream at
 * the first sample; each NextRow then takes one row from there, either as a block of binary
 * samples or as text parsed byte by byte. Both ways share one stream position, so rows come
 * strictly in order. A read error kept by the byte source takes precedence over the parser's own
 * status.
 */
#include "io/ppm_reader.h"

#include <stdlib.h>
#include <string.h>

#include <new>

namespace {

constexpr uint32 kLargestMaxval = 65535;
constexpr uint32 kLargestByteMaxval = 255;
constexpr uint64 kLargestNumber = 1ull << 32;  // beyond any side or maxval accepted
// Outside 0 to 255, so no byte of the file can be mistaken for the end.
constexpr int kEnd = -1;
constexpr uint8 kWhite = 255;

enum class Encoding { kBinary, kPlain };

// The six kinds of file, by the digit after "P".
struct Kind {
  char digit;
  const char* format;  // as messages name it
  unsigned samples;    // a pixel's: 3 for colour, 1 for grey or black and white
  bool bits;           // black and white: no maxval, 1 is black
  Encoding encoding;
};
constexpr Kind kKinds[] = {
    {'6', "PPM", 3, false, Encoding::kBinary}, {'3', "PPM", 3, false, Encoding::kPlain},
    {'5', "PGM", 1, false, Encoding::kBinary}, {'2', "PGM", 1, false, Encoding::kPlain},
    {'4', "PBM", 1, true, Encoding::kBinary},  {'1', "PBM", 1, true, Encoding::kPlain},
};

// Takes the result of ByteSource::Next as it is: kEnd matches no digit and gives null. The pointer
// is into the constant table and stays valid.
const Kind* kind_of(int digit) {
  for (const Kind& kind : kKinds)
    if (kind.digit == digit) return &kind;
  return nullptr;
}

// Bytes of the source one at a time, with one byte of look-ahead.
class ByteSource {
 public:
  explicit ByteSource(BPositionIO* stream) : fStream(stream) {}
  // A failed read looks like the end of the file to the parser; the first error is kept so that
  // the caller can return it instead. Nothing is read ahead, so the stream stands right behind the
  // last byte taken, which could_hold and BinaryRow rely on.
  int Next() {
    uint8 byte;
    ssize_t got = fStream->Read(&byte, 1);
    if (got < 0 && fError == B_OK) fError = (status_t)got;
    return got == 1 ? byte : kEnd;
  }
  status_t Error() const { return fError; }
  BPositionIO* Stream() const { return fStream; }

 private:
  BPositionIO* fStream;
  status_t fError = B_OK;
};

bool is_space(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool is_digit(int c) { return c >= '0' && c <= '9'; }

// Skips white space and comments (from "#" to the end of the line); answers the first other
// byte.
int skip_space(ByteSource* bytes) {
  int c = bytes->Next();
  for (;;) {
    // The byte that ends the comment is dropped by the read at the foot of the loop.
    if (c == '#') {
      while (c != '\n' && c != '\r' && c != kEnd) c = bytes->Next();
    } else if (!is_space(c)) {
      return c;
    }
    c = bytes->Next();
  }
}

// The fewest bytes the samples can take. Plain numbers need a digit each and a separator between
// them, so 3 samples take at least 5 bytes, while plain bits may stand side by side. Binary bit
// rows are padded to whole bytes: a width of 10 takes 2 bytes a row.
uint64 least_sample_bytes(const Kind& kind, uint64 width, uint64 height, uint32 maxval) {
  uint64 samples = width * height * kind.samples;
  if (kind.encoding == Encoding::kPlain) return kind.bits ? samples : samples * 2 - 1;
  if (kind.bits) return (width + 7) / 8 * height;
  return samples * (maxval > kLargestByteMaxval ? 2 : 1);
}

bool could_hold(BPositionIO* stream, uint64 sampleBytes) {
  off_t size = 0, position = stream->Position();
  // Where the size cannot be told the file is let through, and a missing row is met by NextRow.
  if (stream->GetSize(&size) != B_OK || position < 0 || size < position) return true;
  return sampleBytes <= (uint64)(size - position);
}

// Rounds to the nearest of 0 to 255: sample 1 of maxval 3 gives (255 + 1) / 3 = 85. The maxval
// must not be 0, and a sample above it would wrap in the cast, hence CheckSample first.
uint8 scaled(uint32 sample, uint32 maxval) {
  return (uint8)(((uint64)sample * 255 + maxval / 2) / maxval);
}

void put_pixel(uint8* row, uint32 x, uint8 red, uint8 green, uint8 blue) {
  uint8* pixel = row + (size_t)x * kPixelBytes;
  pixel[0] = blue;
  pixel[1] = green;
  pixel[2] = red;
  pixel[3] = kOpaque;
}

// The rows of one netpbm file. The stream is borrowed and must outlive this object.
class PpmRows : public PictureRows {
 public:
  explicit PpmRows(BPositionIO* stream) : fBytes(stream) {}

  status_t Open(ReadProblem* problem) override { return Rewind(problem); }

  status_t Rewind(ReadProblem* problem) override {
    // A fresh byte source forgets any read error of the previous pass.
    fBytes = ByteSource(fBytes.Stream());
    if (fBytes.Stream()->Seek(0, SEEK_SET) != 0)
      return problem->Set(B_BAD_DATA, "PPM: the file could not be read");
    // After a failed read the problem's text may speak of the file's end, but the status returned
    // is the read's own.
    if (!ReadHeader(problem)) return fBytes.Error() != B_OK ? fBytes.Error() : problem->status;
    if (!could_hold(fBytes.Stream(), least_sample_bytes(*fKind, fWidth, fHeight, fMaxval)))
      return problem->Set(B_BAD_DATA, "%s: the file is too short for %u x %u pixels",
                          fKind->format, fWidth, fHeight);
    // Allocated once and used again after a later Rewind. Plain kinds are parsed straight from the
    // stream and need no buffer.
    if (fKind->encoding == Encoding::kBinary && !fSamples) {
      size_t sampleSize = fMaxval > kLargestByteMaxval ? 2 : 1;
      fSamples.reset(new (std::nothrow) uint8[BinaryRowSize(sampleSize)]);
      if (!fSamples) return problem->Set(B_NO_MEMORY, "%s: not enough memory", fKind->format);
    }
    return B_OK;
  }

  status_t NextRow(uint8* pixels, ReadProblem* problem) override {
    status_t status = fKind->encoding == Encoding::kBinary ? BinaryRow(pixels, problem)
                                                           : PlainRow(pixels, problem);
    if (status != B_OK && fBytes.Error() != B_OK) return fBytes.Error();
    return status;
  }

 private:
  // Messages may be needed before the kind is known, or when it is not.
  const char* Format() const { return fKind != nullptr ? fKind->format : "PPM"; }

  // A decimal number after white space; `after` receives the byte that ended it.
  bool ReadNumber(const char* what, uint64* value, int* after, ReadProblem* problem) {
    int c = skip_space(&fBytes);
    if (!is_digit(c)) {
      problem->Set(B_BAD_DATA,
                   c == kEnd ? "%s: the file ends before its %s" : "%s: the %s is not a number",
                   Format(), what);
      return false;
    }
    uint64 number = 0;
    for (; is_digit(c); c = fBytes.Next()) {
      number = number * 10 + (uint64)(c - '0');
      // Checked after every digit, so the number cannot overflow however many digits follow.
      if (number > kLargestNumber) {
        problem->Set(B_BAD_DATA, "%s: the %s is far too large", Format(), what);
        return false;
      }
    }
    *value = number;
    *after = c;
    return true;
  }

  bool ReadHeader(ReadProblem* problem) {
    // The declarators are evaluated from left to right, so the letter is read before the digit.
    int p = fBytes.Next(), digit = fBytes.Next();
    fKind = p == 'P' ? kind_of(digit) : nullptr;
    if (fKind == nullptr) {
      problem->Set(B_BAD_DATA, "PPM: not a netpbm file (P1 to P6)");
      return false;
    }
    // The bit kinds have no maxval in the file and keep this 1.
    uint64 width, height, value = 1;
    int after;
    if (!ReadNumber("width", &width, &after, problem)) return false;
    if (!ReadNumber("height", &height, &after, problem)) return false;
    if (!fKind->bits) {
      if (!ReadNumber("maxval", &value, &after, problem)) return false;
      if (value == 0 || value > kLargestMaxval) {
        problem->Set(B_BAD_DATA, "%s: maxval %llu is not between 1 and %u", Format(),
                     (unsigned long long)value, kLargestMaxval);
        return false;
      }
    }
    fMaxval = (uint32)value;
    // Exactly one white space byte stands between the header and binary samples.
    if (!is_space(after)) {
      problem->Set(B_BAD_DATA, "%s: the %s is not followed by white space", Format(),
                   fKind->bits ? "height" : "maxval");
      return false;
    }
    // Must come before the casts: ReadNumber lets 4294967296 through, which would become 0 in 32
    // bits.
    if (!check_picture_size(Format(), width, height, problem)) return false;
    fWidth = (uint32)width;
    fHeight = (uint32)height;
    return true;
  }

  // For a width of 10, a bit row takes 2 bytes and a colour row with two-byte samples takes 60.
  size_t BinaryRowSize(size_t sampleSize) const {
    if (fKind->bits) return ((size_t)fWidth + 7) / 8;
    return (size_t)fWidth * fKind->samples * sampleSize;
  }

  status_t CheckSample(uint64 sample, ReadProblem* problem) const {
    if (sample <= fMaxval) return B_OK;
    return problem->Set(B_BAD_DATA, "%s: a sample of %llu is above the maxval %u", Format(),
                        (unsigned long long)sample, fMaxval);
  }

  status_t BinaryRow(uint8* pixels, ReadProblem* problem) {
    size_t sampleSize = fMaxval > kLargestByteMaxval ? 2 : 1;
    size_t rowSize = BinaryRowSize(sampleSize);
    // Reads past the byte source directly, which works because that holds no byte back.
    ssize_t got = fBytes.Stream()->Read(fSamples.get(), rowSize);
    if (got < 0) return problem->Set((status_t)got, "%s: the file could not be read", Format());
    if ((size_t)got != rowSize)
      return problem->Set(B_BAD_DATA, "%s: the file ends before its picture does", Format());
    const uint8* at = fSamples.get();
    for (uint32 x = 0; x < fWidth; x++) {
      if (fKind->bits) {
        // The leftmost pixel is the highest bit of its byte: pixel 10 is in byte 1, shifted down
        // by 5. A set bit is black.
        uint8 value = (at[x / 8] >> (7 - x % 8) & 1) ? 0 : kWhite;
        put_pixel(pixels, x, value, value, value);
        continue;
      }
      uint8 rgb[3] = {};
      for (unsigned c = 0; c < fKind->samples; c++, at += sampleSize) {
        // Two-byte samples have the high byte first: 01 02 is 258.
        uint32 sample = sampleSize == 2 ? (uint32)at[0] << 8 | at[1] : at[0];
        if (status_t status = CheckSample(sample, problem); status != B_OK) return status;
        rgb[c] = scaled(sample, fMaxval);
      }
      if (fKind->samples == 1) rgb[1] = rgb[2] = rgb[0];
      put_pixel(pixels, x, rgb[0], rgb[1], rgb[2]);
    }
    return B_OK;
  }

  // A plain PBM's samples are single digits, with or without white space between them.
  status_t PlainBit(uint8* value, ReadProblem* problem) {
    // Takes a single digit only, so 101 is three pixels.
    int c = skip_space(&fBytes);
    if (c == kEnd) return problem->Set(B_BAD_DATA, "%s: the file ends before its sample", Format());
    if (c != '0' && c != '1') return problem->Set(B_BAD_DATA, "%s: a sample is not 0 or 1", Format());
    *value = c == '1' ? 0 : kWhite;
    return B_OK;
  }

  // Line breaks count as any other white space: a row ends after fWidth pixels, wherever the file
  // breaks its lines.
  status_t PlainRow(uint8* pixels, ReadProblem* problem) {
    for (uint32 x = 0; x < fWidth; x++) {
      uint8 rgb[3] = {};
      for (unsigned c = 0; c < fKind->samples; c++) {
        if (fKind->bits) {
          if (status_t status = PlainBit(&rgb[c], problem); status != B_OK) return status;
          continue;
        }
        uint64 sample;
        int after;
        if (!ReadNumber("sample", &sample, &after, problem)) return problem->status;
        // The last sample may end with the file, but a number such as 12a is refused.
        if (after != kEnd && !is_space(after))
          return problem->Set(B_BAD_DATA, "%s: a sample is not a number", Format());
        // Also keeps the cast below exact, since the sample is still 64 bits wide here.
        if (status_t status = CheckSample(sample, problem); status != B_OK) return status;
        rgb[c] = scaled((uint32)sample, fMaxval);
      }
      if (fKind->samples == 1) rgb[1] = rgb[2] = rgb[0];
      put_pixel(pixels, x, rgb[0], rgb[1], rgb[2]);
    }
    return B_OK;
  }

  ByteSource fBytes;
  const Kind* fKind = nullptr;
  uint32 fMaxval = 1;
  std::unique_ptr<uint8[]> fSamples;  // one binary row as the file holds it
};

}  // namespace

// The white space test keeps text that merely begins with, say, P5x from being taken for a
// picture.
bool is_ppm_signature(const uint8* head, size_t size) {
  return size >= kPpmSignatureSize && head[0] == 'P' && kind_of(head[1]) != nullptr &&
         is_space(head[2]);
}

// Reads nothing yet: the caller must call Open before asking for a size or a row, and keep the
// source alive as long as the rows.
std::unique_ptr<PictureRows> ppm_rows(BPositionIO* source) {
  return std::make_unique<PpmRows>(source);
}

status_t read_ppm(BPositionIO* source, BitmapImage* image, ReadProblem* problem) {
  std::unique_ptr<PictureRows> rows = ppm_rows(source);
  return read_whole_picture(rows.get(), image, problem);
}
