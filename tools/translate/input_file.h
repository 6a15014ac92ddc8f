// IN as the translator reads it: a file behind a read buffer, so that a reader taking a
// byte at a time does not cost a system call per byte.
#ifndef ORVENT_TOOLS_TRANSLATE_INPUT_FILE_H
#define ORVENT_TOOLS_TRANSLATE_INPUT_FILE_H

#include <BufferIO.h>
#include <File.h>

class InputFile {
 public:
  InputFile() = default;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  status_t Open(const char* path);
  BPositionIO* Stream() { return &fBuffer; }
  int Descriptor() const { return fFile.Descriptor(); }

 private:
  static constexpr size_t kBufferSize = 1 << 16;

  BFile fFile;
  BBufferIO fBuffer{&fFile, kBufferSize, false};
};

#endif
