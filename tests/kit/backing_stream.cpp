/*
 * Gives a test an owned stream over memory or a scratch file, whose Bytes() reads the memory or
 * the file directly, so data still held in a wrapper's buffer does not show.
 */
#include "backing_stream.h"

#include <File.h>

#include "support/test_support.h"

namespace kit_test {

namespace {

class MemoryBacking : public BackingStream {
 public:
  BPositionIO* Stream() override { return &fStream; }
  std::string Bytes() const override { return orvent_test::contents(fStream); }

 private:
  BMallocIO fStream;
};

class FileBacking : public BackingStream {
 public:
  FileBacking() : fPath(fDir.file("backing")), fFile(fPath.c_str(), B_READ_WRITE | B_CREATE_FILE) {}
  BPositionIO* Stream() override { return &fFile; }
  std::string Bytes() const override { return orvent_test::read_file(fPath); }

 private:
  // Declaration order matters: the path needs the directory and the file needs the path, and
  // destruction closes the file first.
  orvent_test::TempDir fDir;
  std::string fPath;
  BFile fFile;
};

}  // namespace

std::unique_ptr<BackingStream> make_backing(BackingKind kind) {
  if (kind == BackingKind::kFile) return std::make_unique<FileBacking>();
  return std::make_unique<MemoryBacking>();
}

const char* backing_name(BackingKind kind) {
  return kind == BackingKind::kFile ? "File" : "Memory";
}

void PrintTo(BackingKind kind, std::ostream* out) { *out << backing_name(kind); }

}  // namespace kit_test
