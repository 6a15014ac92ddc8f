// What every picture a host reader accepts must be: a whole bitmap stream whose header tells
// its own size, every pixel opaque; and one whose PNG, read back, is the same picture.
#ifndef ORVENT_FUZZ_PICTURE_CHECKS_H
#define ORVENT_FUZZ_PICTURE_CHECKS_H

#include <string.h>

#include "fuzz/fuzz_check.h"
#include "io/bitmap_image.h"
#include "io/png_reader.h"
#include "io/png_writer.h"
#include "io/stream_picture.h"

inline void check_refusal(status_t status, const ReadProblem& problem) {
  FUZZ_CHECK(status < 0);
  FUZZ_CHECK(problem.status == status || problem.status < 0);
  FUZZ_CHECK(problem.text[0] != '\0');
}

inline void check_picture(const BitmapImage& image) {
  StreamPicture picture;
  ReadProblem problem;
  FUZZ_CHECK(read_stream_picture(image.Stream(), image.StreamSize(), &picture, &problem) == B_OK);
  FUZZ_CHECK(picture.width == image.Width() && picture.height == image.Height());
  FUZZ_CHECK(!picture.alpha);
  FUZZ_CHECK(image.StreamSize() == kStreamHeaderSize + (size_t)picture.width * picture.height * 4);
  const uint8* pixels = picture.pixels;
  for (size_t i = 3; i < image.StreamSize() - kStreamHeaderSize; i += 4) FUZZ_CHECK(pixels[i] == 0xFF);
}

inline void check_png_round_trip(const BitmapImage& image) {
  StreamPicture picture;
  ReadProblem problem;
  FUZZ_CHECK(read_stream_picture(image.Stream(), image.StreamSize(), &picture, &problem) == B_OK);
  BMallocIO png;
  FUZZ_CHECK(write_png(picture, &png, &problem) == B_OK);
  BitmapImage back;
  FUZZ_CHECK(read_png(&png, &back, &problem) == B_OK);
  FUZZ_CHECK(back.StreamSize() == image.StreamSize());
  FUZZ_CHECK(memcmp(back.Stream(), image.Stream(), image.StreamSize()) == 0);
}

#endif
