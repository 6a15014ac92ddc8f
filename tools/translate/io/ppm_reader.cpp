#include "io/ppm_reader.h"

#include <stdlib.h>

namespace {

constexpr char kFormat[] = "PPM";
constexpr uint32 kLargestMaxval = 65535;
constexpr uint32 kLargestByteMaxval = 255;
constexpr uint64 kLargestNumber = 1ull << 32;  // beyond any side or maxval accepted
constexpr unsigned kSamples = 3;
constexpr int kEnd = -1;

enum class Encoding { kBinary, kPlain };

// Bytes of the source one at a time, with one byte of look-ahead.
class ByteSource {
 public:
  explicit ByteSource(BPositionIO* stream) : fStream(stream) {}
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
    if (c == '#') {
      while (c != '\n' && c != '\r' && c != kEnd) c = bytes->Next();
    } else if (!is_space(c)) {
      return c;
    }
    c = bytes->Next();
  }
}

// A decimal number after white space; `after` receives the byte that ended it.
bool read_number(ByteSource* bytes, const char* what, uint64* value, int* after,
                 ReadProblem* problem) {
  int c = skip_space(bytes);
  if (!is_digit(c)) {
    problem->Set(B_BAD_DATA,
                 c == kEnd ? "%s: the file ends before its %s" : "%s: the %s is not a number",
                 kFormat, what);
    return false;
  }
  uint64 number = 0;
  for (; is_digit(c); c = bytes->Next()) {
    number = number * 10 + (uint64)(c - '0');
    if (number > kLargestNumber) {
      problem->Set(B_BAD_DATA, "%s: the %s is far too large", kFormat, what);
      return false;
    }
  }
  *value = number;
  *after = c;
  return true;
}

bool read_header(ByteSource* bytes, Encoding* encoding, uint64* width, uint64* height,
                 uint32* maxval, ReadProblem* problem) {
  int p = bytes->Next(), kind = bytes->Next();
  if (p != 'P' || (kind != '6' && kind != '3')) {
    problem->Set(B_BAD_DATA, "%s: not a PPM file (P6 or P3)", kFormat);
    return false;
  }
  *encoding = kind == '6' ? Encoding::kBinary : Encoding::kPlain;
  uint64 value;
  int after;
  if (!read_number(bytes, "width", width, &after, problem)) return false;
  if (!read_number(bytes, "height", height, &after, problem)) return false;
  if (!read_number(bytes, "maxval", &value, &after, problem)) return false;
  if (value == 0 || value > kLargestMaxval) {
    problem->Set(B_BAD_DATA, "%s: maxval %llu is not between 1 and %u", kFormat,
                 (unsigned long long)value, kLargestMaxval);
    return false;
  }
  *maxval = (uint32)value;
  // Exactly one white space byte stands between the maxval and binary samples.
  if (!is_space(after)) {
    problem->Set(B_BAD_DATA, "%s: the maxval is not followed by white space", kFormat);
    return false;
  }
  return check_picture_size(kFormat, *width, *height, problem);
}

// Bytes the samples need at the least: all of them in binary; a digit and a separator each
// in plain text.
uint64 least_sample_bytes(Encoding encoding, uint64 width, uint64 height, uint32 maxval) {
  uint64 samples = width * height * kSamples;
  if (encoding == Encoding::kPlain) return samples * 2 - 1;
  return samples * (maxval > kLargestByteMaxval ? 2 : 1);
}

bool could_hold(BPositionIO* stream, uint64 sampleBytes) {
  off_t size = 0, position = stream->Position();
  if (stream->GetSize(&size) != B_OK || position < 0 || size < position) return true;
  return sampleBytes <= (uint64)(size - position);
}

uint8 scaled(uint32 sample, uint32 maxval) {
  return (uint8)(((uint64)sample * 255 + maxval / 2) / maxval);
}

status_t check_sample(uint64 sample, uint32 maxval, ReadProblem* problem) {
  if (sample <= maxval) return B_OK;
  return problem->Set(B_BAD_DATA, "%s: a sample of %llu is above the maxval %u", kFormat,
                      (unsigned long long)sample, maxval);
}

void put_pixel(uint8* row, uint32 x, const uint8 (&rgb)[kSamples]) {
  uint8* pixel = row + (size_t)x * kPixelBytes;
  pixel[0] = rgb[2];
  pixel[1] = rgb[1];
  pixel[2] = rgb[0];
  pixel[3] = kOpaque;
}

status_t read_binary_row(BPositionIO* stream, uint32 width, uint32 maxval, uint8* row,
                         uint8* samples, ReadProblem* problem) {
  size_t sampleSize = maxval > kLargestByteMaxval ? 2 : 1;
  size_t rowSize = (size_t)width * kSamples * sampleSize;
  ssize_t got = stream->Read(samples, rowSize);
  if (got < 0) return problem->Set((status_t)got, "%s: the file could not be read", kFormat);
  if ((size_t)got != rowSize)
    return problem->Set(B_BAD_DATA, "%s: the file ends before its picture does", kFormat);
  for (uint32 x = 0; x < width; x++) {
    uint8 rgb[kSamples];
    for (unsigned c = 0; c < kSamples; c++) {
      const uint8* at = samples + ((size_t)x * kSamples + c) * sampleSize;
      uint32 sample = sampleSize == 2 ? (uint32)at[0] << 8 | at[1] : at[0];
      if (status_t status = check_sample(sample, maxval, problem); status != B_OK) return status;
      rgb[c] = scaled(sample, maxval);
    }
    put_pixel(row, x, rgb);
  }
  return B_OK;
}

status_t read_plain_row(ByteSource* bytes, uint32 width, uint32 maxval, uint8* row,
                        ReadProblem* problem) {
  for (uint32 x = 0; x < width; x++) {
    uint8 rgb[kSamples];
    for (unsigned c = 0; c < kSamples; c++) {
      uint64 sample;
      int after;
      if (!read_number(bytes, "sample", &sample, &after, problem)) return problem->status;
      if (after != kEnd && !is_space(after))
        return problem->Set(B_BAD_DATA, "%s: a sample is not a number", kFormat);
      if (status_t status = check_sample(sample, maxval, problem); status != B_OK) return status;
      rgb[c] = scaled((uint32)sample, maxval);
    }
    put_pixel(row, x, rgb);
  }
  return B_OK;
}

status_t read_binary(BPositionIO* stream, uint32 maxval, BitmapImage* image,
                     ReadProblem* problem) {
  size_t rowSize = (size_t)image->Width() * kSamples * 2;
  uint8* samples = static_cast<uint8*>(malloc(rowSize));
  if (samples == nullptr) return problem->Set(B_NO_MEMORY, "%s: not enough memory", kFormat);
  status_t status = B_OK;
  for (uint32 y = 0; y < image->Height() && status == B_OK; y++)
    status = read_binary_row(stream, image->Width(), maxval, image->Row(y), samples, problem);
  free(samples);
  return status;
}

}  // namespace

bool is_ppm_signature(const uint8* head, size_t size) {
  return size >= kPpmSignatureSize && head[0] == 'P' && (head[1] == '6' || head[1] == '3') &&
         is_space(head[2]);
}

status_t read_ppm(BPositionIO* stream, BitmapImage* image, ReadProblem* problem) {
  if (stream->Seek(0, SEEK_SET) != 0)
    return problem->Set(B_BAD_DATA, "%s: the file could not be read", kFormat);
  ByteSource bytes(stream);
  Encoding encoding;
  uint64 width, height;
  uint32 maxval;
  if (!read_header(&bytes, &encoding, &width, &height, &maxval, problem))
    return bytes.Error() != B_OK ? bytes.Error() : problem->status;
  if (!could_hold(stream, least_sample_bytes(encoding, width, height, maxval)))
    return problem->Set(B_BAD_DATA, "%s: the file is too short for %llu x %llu pixels", kFormat,
                        (unsigned long long)width, (unsigned long long)height);
  if (status_t status = image->Allocate((uint32)width, (uint32)height, problem); status != B_OK)
    return status;
  if (encoding == Encoding::kBinary) return read_binary(stream, maxval, image, problem);
  for (uint32 y = 0; y < image->Height(); y++)
    if (status_t status = read_plain_row(&bytes, image->Width(), maxval, image->Row(y), problem);
        status != B_OK)
      return bytes.Error() != B_OK ? bytes.Error() : status;
  return B_OK;
}
