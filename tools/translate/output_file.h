// OUT as the translator writes it: a new file beside OUT, buffered, that takes OUT's name
// only once everything in it was written; until then an OUT that was there stays as it was.
// The new file has no name while it is written (O_TMPFILE), so that a translate killed at any
// moment leaves nothing; where the file system cannot do that, it has a hidden name
// (temporary_names.h). Standard output ("-") and whatever else is not a regular file (a
// device such as /dev/null, a FIFO) is written directly instead, front to back.
#ifndef ORVENT_TOOLS_TRANSLATE_OUTPUT_FILE_H
#define ORVENT_TOOLS_TRANSLATE_OUTPUT_FILE_H

#include <BufferIO.h>
#include <File.h>
#include <sys/stat.h>

#include <memory>
#include <string>

#include "sequential_stream.h"
#include "write_latch.h"

class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();  // discards what was not committed
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Refuses an OUT that is the input itself (given by its open descriptor, or -1), a
  // symbolic link, a directory, or a file this user may not write; Refusal() then says why
  // in words where the refusal is the host's own rather than the system's.
  status_t Open(const char* path, int inputDescriptor);
  const char* Refusal() const { return fRefusal; }
  BPositionIO* Stream() { return fLatch.get(); }
  // The first write that failed so far, or B_OK.
  status_t WriteError() const { return fLatch ? fLatch->FirstError() : B_OK; }

  // Flushes, checks every write, and puts the file in OUT's place.
  status_t Commit();
  // Removes the new file; OUT itself is left as it was.
  void Discard();

 private:
  static constexpr size_t kBufferSize = 1 << 16;

  status_t Refuse(status_t status, const char* refusal);
  status_t CheckTarget(int inputDescriptor);
  status_t CreateTemporary();
  status_t LinkUnnamed();
  void UnlinkOut(const struct stat& written);
  status_t OpenDevice();
  status_t OpenStandardOutput();
  status_t Adopt(int fd);
  status_t CloseFile();
  void KeepOldOwnerAndMode();

  std::string fPath;
  std::string fTemporary;   // the new file's hidden name; empty while it has none
  bool fUnnamed = false;    // the new file was made without a name
  bool fLinkedAsOut = false;  // the unnamed file was linked at OUT's name
  bool fReplacing = false;  // OUT exists and fOld describes it
  bool fDirect = false;     // not a regular file: written in place, front to back
  struct stat fOld = {};
  const char* fRefusal = nullptr;
  int fFd = -1;
  BFile fFile;
  SequentialStream fSequential;
  std::unique_ptr<BBufferIO> fBuffer;
  std::unique_ptr<WriteLatch> fLatch;
};

#endif
