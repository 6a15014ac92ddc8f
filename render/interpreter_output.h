// What the interpreter says while it runs a document: kept, in bounded space, so that a
// conversion that fails can tell why in the interpreter's own words, on one line.
#ifndef ORVENT_RENDER_INTERPRETER_OUTPUT_H
#define ORVENT_RENDER_INTERPRETER_OUTPUT_H

#include <stddef.h>

class InterpreterOutput {
 public:
  void Clear();
  // Takes the next bytes of output, in pieces as they come.
  void Take(const char* text, size_t length);
  // The line that best tells what went wrong, without its leading blanks and stars, or ""
  // when nothing was said. Valid until the next Take or Clear.
  const char* Reason();
  // The interpreter's words when it gave up drawing a page it still shows (a PDF whose page
  // contents are cut off or broken), or "".
  const char* PageDrawingError() const { return fPageError; }

 private:
  void EndLine();

  static constexpr size_t kKept = 4096;
  static constexpr size_t kLine = 256;

  char fStart[kKept] = "";  // the first lines, where a PDF's troubles are told
  size_t fStartLength = 0;
  char fLine[kLine] = "";   // the line being received
  size_t fLineLength = 0;
  char fFatal[kLine] = "";  // the last line that reported a PostScript error
  char fPageError[kLine] = "";
  char fReason[kLine] = "";
};

#endif
