#include "render/bounding_box.h"

#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "render/conversion_state.h"

namespace {

constexpr int kLineAttempts = 40;
constexpr size_t kLineBuffer = 1024;
constexpr char kEndComments[] = "%%endcomments";
constexpr char kBoundingBox[] = "%%boundingbox";
constexpr size_t kBoundingBoxLength = sizeof(kBoundingBox) - 1;  // 13
constexpr size_t kNumbersStart = kBoundingBoxLength + 1;  // behind the ":"

// One line attempt: bytes up to and with a CR or LF. False when the attempt ends without
// one (the source ended, failed, or 1023 bytes came without a line end).
bool read_line(char line[kLineBuffer], size_t* length) {
  size_t n = 0;
  while (n < kLineBuffer - 1) {
    char c;
    if (g_in->Read(&c, 1) != 1) return false;
    line[n++] = c;
    if (c == '\r' || c == '\n') {
      line[n] = '\0';
      *length = n;
      return true;
    }
  }
  return false;
}

// Four numbers, each from where the last one stopped. False unless all four are there, as in
// "%%BoundingBox: (atend)", whose box stands at the end of the file.
bool read_box_numbers(const char* text, double numbers[4]) {
  for (int i = 0; i < 4; i++) {
    char* end;
    numbers[i] = strtod(text, &end);
    if (end == text) return false;
    text = end;
  }
  return true;
}

}  // namespace

BRect get_bounding_box() {
  BRect box = g_frame;
  char line[kLineBuffer];
  for (int attempt = 0; attempt < kLineAttempts; attempt++) {
    size_t length;
    if (!read_line(line, &length)) continue;
    if (length - 1 == sizeof(kEndComments) - 1 &&
        strncasecmp(line, kEndComments, sizeof(kEndComments) - 1) == 0)
      return box;
    if (length < kBoundingBoxLength || strncasecmp(line, kBoundingBox, kBoundingBoxLength) != 0)
      continue;
    double numbers[4];
    if (!read_box_numbers(length > kNumbersStart ? line + kNumbersStart : "", numbers)) continue;
    box.left = (float)numbers[0];
    g_by = (float)numbers[1];
    box.right = (float)(numbers[2] - 1);
    g_ty = (float)numbers[3];
    // The box's top edge lands on the device's first row and its bottom row is the last kept.
    box.top = g_frame.bottom + 1 - g_ty;
    box.bottom = g_frame.bottom - g_by;
    return box;
  }
  return box;
}
