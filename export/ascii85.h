// Bytes as ASCII85 text (four bytes as five characters from '!' to 'u', 'z' for four zero
// bytes), in lines of a bounded length, ended by the filter's "~>". A line never begins with
// '%', so that no line of the data reads as a DSC comment.
#ifndef ORVENT_EXPORT_ASCII85_H
#define ORVENT_EXPORT_ASCII85_H

#include <SupportDefs.h>

#include <memory>

#include "export/eps_output.h"

class Ascii85Writer {
 public:
  explicit Ascii85Writer(EpsOutput* output);
  ~Ascii85Writer();
  Ascii85Writer(const Ascii85Writer&) = delete;
  Ascii85Writer& operator=(const Ascii85Writer&) = delete;

  // False where no memory could be had for the text.
  bool Ready() const { return fText != nullptr; }
  void Add(const uint8* bytes, size_t size);
  // The last group, "~>" and a newline; everything is handed to the output.
  void Finish();

 private:
  void PutGroup(uint32 group, size_t characters);
  void PutCharacter(char c);
  void Flush();

  EpsOutput* fOutput;
  std::unique_ptr<char[]> fText;
  size_t fTextLength = 0;
  size_t fColumn = 0;
  uint8 fPending[4];
  size_t fPendingLength = 0;
};

#endif
