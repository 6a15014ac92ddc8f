// The lines at the head of a document, where its comments say what it is: its bounding box,
// its page count. A line is cut at a carriage return or a line feed, so a CR LF pair ends one
// line and makes another, empty, one.
#ifndef ORVENT_RENDER_HEADER_LINES_H
#define ORVENT_RENDER_HEADER_LINES_H

#include <stddef.h>

#include <DataIO.h>

// How many lines are looked at, and how much of each.
constexpr int kHeaderLines = 40;
constexpr size_t kHeaderLineBuffer = 1024;

class HeaderLines {
 public:
  // Reads from where the source stands.
  explicit HeaderLines(BPositionIO* source) : fSource(source) {}

  // The next line: its first kHeaderLineBuffer - 1 bytes, with the line end when it fits,
  // NUL-terminated; the rest of a longer line is skipped, so a line is one line however long
  // it is. False once the source ends or fails before a line end, after kHeaderLines lines,
  // or once the scan has read more than a header can hold (a document of binary data need
  // not be read to its end).
  bool Next(char line[kHeaderLineBuffer], size_t* length);

 private:
  static constexpr size_t kMostBytes = 1 << 20;

  BPositionIO* fSource;
  int fLines = 0;
  size_t fBytes = 0;
};

// Whether the line, without its line end, is "%%EndComments" in any case: no header comment
// follows it.
bool ends_header_comments(const char* line, size_t length);

#endif
