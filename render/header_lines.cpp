/*
 * Cuts the source into lines one byte at a time, so that it stands right behind the last line
 * returned, and recognises the line that closes the header comments.
 */
#include "render/header_lines.h"

#include <strings.h>

namespace {

constexpr char kEndComments[] = "%%endcomments";
constexpr size_t kEndCommentsLength = sizeof(kEndComments) - 1;

bool is_line_end(char c) { return c == '\r' || c == '\n'; }

}  // namespace

bool HeaderLines::Next(char line[kHeaderLineBuffer], size_t* length) {
  if (fLines >= kHeaderLines) return false;
  fLines++;
  size_t kept = 0;
  for (;;) {
    char c;
    if (fBytes >= kMostBytes || fSource->Read(&c, 1) != 1) {
      // Uses up the remaining lines, so that every later call returns false without reading.
      fLines = kHeaderLines;
      return false;
    }
    fBytes++;
    if (kept < kHeaderLineBuffer - 1) line[kept++] = c;
    if (is_line_end(c)) break;
  }
  line[kept] = '\0';
  *length = kept;
  return true;
}

bool ends_header_comments(const char* line, size_t length) {
  while (length > 0 && is_line_end(line[length - 1])) length--;
  return length == kEndCommentsLength && strncasecmp(line, kEndComments, kEndCommentsLength) == 0;
}
