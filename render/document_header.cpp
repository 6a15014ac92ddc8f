/*
 * Reads header comments line by line until "%%EndComments" or until HeaderLines gives no more, and
 * collects the boxes and the page count in a DocumentHeader. Each line is tried against the
 * keywords in turn, and its numbers are parsed from behind the keyword. The conversion state
 * supplies the source and also receives the lower and upper y of the whole-point box.
 */
#include "render/document_header.h"

#include <limits.h>
#include <stdlib.h>
#include <strings.h>

#include "render/header_lines.h"

namespace {

constexpr char kBoundingBox[] = "%%boundingbox";
constexpr size_t kBoundingBoxLength = sizeof(kBoundingBox) - 1;  // 13
constexpr size_t kBoxNumbersStart = kBoundingBoxLength + 1;     // behind the ":"
constexpr char kHiResBoundingBox[] = "%%hiresboundingbox";
constexpr size_t kHiResBoundingBoxLength = sizeof(kHiResBoundingBox) - 1;
constexpr size_t kHiResNumbersStart = kHiResBoundingBoxLength + 1;  // behind the ":"
constexpr char kPages[] = "%%pages:";
constexpr size_t kPagesLength = sizeof(kPages) - 1;

bool starts_with(const char* line, size_t length, const char* keyword, size_t keywordLength) {
  return length >= keywordLength && strncasecmp(line, keyword, keywordLength) == 0;
}

// Four numbers, each from where the last one stopped. False unless all four are there, as in
// "%%BoundingBox: (atend)", whose box stands at the end of the file.
bool read_box(const char* text, BoundingBox* box) {
  // Gathered here first, so a line with fewer than four numbers leaves the caller's box as it was.
  double numbers[4];
  for (double& number : numbers) {
    char* end;
    number = strtod(text, &end);
    if (end == text) return false;
    text = end;
  }
  *box = {numbers[0], numbers[1], numbers[2], numbers[3]};
  return true;
}

// A whole number of pages; "(atend)" and anything else tells nothing.
int32 read_pages(const char* text) {
  char* end;
  long pages = strtol(text, &end, 10);
  // Text behind the number is ignored, so "12 1" gives 12; 0 is accepted.
  if (end == text || pages < 0 || pages > INT32_MAX) return -1;
  return (int32)pages;
}

}  // namespace

DocumentHeader scan_document_header(ConversionState* state) {
  DocumentHeader header;
  HeaderLines lines(state->g_in);
  char line[kHeaderLineBuffer];
  size_t length;
  bool pagesSeen = false;
  while (lines.Next(line, &length)) {
    if (ends_header_comments(line, length)) break;
    if (!header.hasBox && starts_with(line, length, kBoundingBox, kBoundingBoxLength)) {
      BoundingBox box;
      // A line that stops right after the keyword has length 13 and its terminator at index 13;
      // parsing from 14 would pick up bytes left by an earlier line.
      if (read_box(length > kBoxNumbersStart ? line + kBoxNumbersStart : "", &box)) {
        header.hasBox = true;
        header.box = box;
        state->g_by = (float)box.lly;
        state->g_ty = (float)box.ury;
      }
    } else if (!header.hasHiResBox &&
               starts_with(line, length, kHiResBoundingBox, kHiResBoundingBoxLength)) {
      header.hasHiResBox = read_box(length > kHiResNumbersStart ? line + kHiResNumbersStart : "",
                                    &header.hiResBox);
    } else if (!pagesSeen && starts_with(line, length, kPages, kPagesLength)) {
      // Set even for "(atend)", so unlike with the boxes, only the first such line counts.
      pagesSeen = true;
      header.pages = read_pages(line + kPagesLength);
    }
  }
  return header;
}
