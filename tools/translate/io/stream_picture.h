// The picture a bitmap stream in memory holds, as the PNG writer needs it: checked against
// the bytes that are really there.
#ifndef ORVENT_TOOLS_TRANSLATE_IO_STREAM_PICTURE_H
#define ORVENT_TOOLS_TRANSLATE_IO_STREAM_PICTURE_H

#include <SupportDefs.h>

#include "io/read_problem.h"

struct StreamPicture {
  uint32 width = 0;
  uint32 height = 0;
  uint32 rowBytes = 0;
  bool alpha = false;  // B_RGBA32; B_RGB32's fourth byte means nothing
  const uint8* pixels = nullptr;
  float resolution = 0;  // dots per inch where the host knows them (a stream tells none); else 0
};

// A negative status, with the problem said, for a stream whose header is not whole, whose
// size is not a picture's, whose colour space is neither B_RGB32 nor B_RGBA32, or whose rows
// do not all lie inside `size`.
status_t read_stream_picture(const uint8* stream, size_t size, StreamPicture* picture,
                             ReadProblem* problem);

#endif
