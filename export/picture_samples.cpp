#include "export/picture_samples.h"

#include <string.h>

#include <bit>

namespace {

constexpr size_t kPixelBytes = 4;
constexpr int kBlue = 0, kGreen = 1, kRed = 2;
constexpr uint8 kWhite = 255;

// Eight pixels a byte, the first in the high bit: white is 1. Each full byte is eight fixed
// tests, so that the compiler makes them into a few vector instructions.
void two_level_samples(const uint8* pixels, uint32 width, uint8* samples) {
  uint32 x = 0;
  for (; x + 8 <= width; x += 8, pixels += 8 * kPixelBytes) {
    uint8 byte = 0;
    for (int bit = 0; bit < 8; bit++)
      byte |= (uint8)((pixels[bit * kPixelBytes + kGreen] == kWhite) << (7 - bit));
    *samples++ = byte;
  }
  if (x == width) return;
  uint8 byte = 0;
  for (uint32 bit = 0; x + bit < width; bit++)
    byte |= (uint8)((pixels[bit * kPixelBytes + kGreen] == kWhite) << (7 - bit));
  *samples = byte;
}

}  // namespace

SampleLayout sample_layout(SampleKind kind, uint32 width) {
  switch (kind) {
    case SampleKind::kRgb: return {3, 8, (size_t)width * 3, 3};
    case SampleKind::kGray: return {1, 8, (size_t)width, 1};
    case SampleKind::kTwoLevel: break;
  }
  return {1, 1, ((size_t)width + 7) / 8, 1};
}

void row_samples(SampleKind kind, const uint8* pixels, uint32 width, uint8* samples) {
  if (kind == SampleKind::kRgb) {
    for (uint32 x = 0; x < width; x++, pixels += kPixelBytes, samples += 3) {
      samples[0] = pixels[kRed];
      samples[1] = pixels[kGreen];
      samples[2] = pixels[kBlue];
    }
  } else if (kind == SampleKind::kGray) {
    for (uint32 x = 0; x < width; x++, pixels += kPixelBytes) samples[x] = pixels[kGreen];
  } else {
    two_level_samples(pixels, width, samples);
  }
}

// A whole piece at a time, each pixel taken as one 32-bit word and without branches, so that
// the loop runs at the speed of memory; a pixel of colour settles the kind at the end of its
// piece.
void SampleKindScan::Add(const uint8* pixels, size_t count) {
  if (Settled()) return;
  uint32 colour = 0, between = 0;
  for (size_t i = 0; i < count; i++) {
    uint32 pixel;
    memcpy(&pixel, pixels + i * kPixelBytes, sizeof(pixel));
    if constexpr (std::endian::native == std::endian::big) pixel = __builtin_bswap32(pixel);
    // Blue against green, green against red, in one word; the low byte of green + 1 is 0 or 1
    // for white or black.
    colour |= (pixel ^ pixel >> 8) & 0xFFFF;
    between |= ((pixel >> 8) + 1) & 0xFE;
  }
  if (colour != 0)
    fKind = SampleKind::kRgb;
  else if (between != 0)
    fKind = SampleKind::kGray;
}
