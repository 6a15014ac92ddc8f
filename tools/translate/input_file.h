// IN as the translator reads it. A file that can seek is read through a buffer, so that a
// reader taking a byte at a time does not cost a system call per byte. Standard input ("-")
// and anything else that cannot seek (a pipe, a FIFO, a terminal) is read into memory first,
// since the add-on seeks its source.
#ifndef ORVENT_TOOLS_TRANSLATE_INPUT_FILE_H
#define ORVENT_TOOLS_TRANSLATE_INPUT_FILE_H

#include <BufferIO.h>
#include <File.h>

#include "io/read_problem.h"

class InputFile {
 public:
  InputFile() = default;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // A negative status when IN cannot be opened or read; problem then says why, unless the
  // system's status says it all.
  status_t Open(const char* path, ReadProblem* problem);
  BPositionIO* Stream() { return fStream; }
  // The open file, for telling whether OUT is IN itself; -1 when IN was read into memory,
  // since writing OUT can then no longer harm it.
  int Descriptor() const { return fStream == &fMemory ? -1 : fFile.Descriptor(); }

 private:
  static constexpr size_t kBufferSize = 1 << 16;

  status_t ReadIntoMemory(int fd, ReadProblem* problem);

  BFile fFile;
  BBufferIO fBuffer{&fFile, kBufferSize, false};
  BMallocIO fMemory;
  BPositionIO* fStream = nullptr;
};

#endif
