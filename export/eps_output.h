// The text of an EPS file going out, in pieces, until one of them fails to go through whole:
// what follows a failed write is not written, and the first failure is what the writer answers.
#ifndef ORVENT_EXPORT_EPS_OUTPUT_H
#define ORVENT_EXPORT_EPS_OUTPUT_H

#include <stdio.h>
#include <string.h>

#include <DataIO.h>

#include "formats/stream_write.h"

class EpsOutput {
 public:
  explicit EpsOutput(BPositionIO* destination) : fDestination(destination) {}

  void Bytes(const char* bytes, size_t size) {
    if (fStatus == B_OK) fStatus = write_exactly(fDestination, bytes, size);
  }
  void Text(const char* text) { Bytes(text, strlen(text)); }
  template <size_t N>
  void Texts(const char* const (&texts)[N]) {
    for (const char* text : texts) Text(text);
  }
  void Format(const char* format, auto... arguments) {
    char line[256];
    int length = snprintf(line, sizeof(line), format, arguments...);
    if (length > 0) Bytes(line, (size_t)length);
  }
  status_t Status() const { return fStatus; }

 private:
  BPositionIO* fDestination;
  status_t fStatus = B_OK;
};

#endif
