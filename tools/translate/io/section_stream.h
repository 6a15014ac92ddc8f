// One section of another stream, seen as a stream of its own that starts at 0 and ends with
// the section; nothing outside it can be read, and nothing can be written.
#ifndef ORVENT_TOOLS_TRANSLATE_IO_SECTION_STREAM_H
#define ORVENT_TOOLS_TRANSLATE_IO_SECTION_STREAM_H

#include <DataIO.h>

#include "io/dos_eps_header.h"

class SectionStream : public BPositionIO {
 public:
  SectionStream(BPositionIO* stream, FileSection section) : fStream(stream), fSection(section) {}

  ssize_t ReadAt(off_t position, void* buffer, size_t size) override;
  ssize_t WriteAt(off_t position, const void* buffer, size_t size) override;
  off_t Seek(off_t position, uint32 seekMode) override;
  off_t Position() const override { return fPosition; }
  status_t SetSize(off_t size) override;
  status_t GetSize(off_t* size) const override;

 private:
  BPositionIO* fStream;
  FileSection fSection;
  off_t fPosition = 0;
};

#endif
