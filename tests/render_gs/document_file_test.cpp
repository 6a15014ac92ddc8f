// A PDF that is a file goes to the interpreter as that file: the add-on does not read it
// through its stream, nothing of it is written anywhere, and the picture is the one the same
// bytes give from memory. A PDF that is no file (standard input, a pipe) is held in sealed
// memory and renders the same; neither is written into the interpreter's directory.
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

#include <BufferIO.h>
#include <File.h>
#include <gtest/gtest.h>

#include "render_fixture.h"
#include "support/interpreter_processes.h"

namespace {

using orvent_test::TempDir;

// A file that counts the bytes read through it.
class CountingFile : public BFile {
 public:
  CountingFile(const char* path) : BFile(path, B_READ_ONLY) {}
  ssize_t Read(void* buffer, size_t size) override { return Counted(BFile::Read(buffer, size)); }
  ssize_t ReadAt(off_t position, void* buffer, size_t size) override {
    return Counted(BFile::ReadAt(position, buffer, size));
  }
  off_t BytesRead() const { return fRead; }

 private:
  ssize_t Counted(ssize_t read) {
    if (read > 0) fRead += read;
    return read;
  }
  off_t fRead = 0;
};

std::string translate_program() { return orvent_test::build_dir() + "/translate"; }

std::string make_large_pdf(const TempDir& dir, int megabytes) {
  std::string pdf = dir.file("large.pdf");
  orvent_test::ProgramResult made = orvent_test::run_program(
      {orvent_test::build_dir() + "/bench/make-test-document", "large-pdf",
       std::to_string(megabytes), pdf});
  EXPECT_EQ(made.status, 0) << made.err;
  return pdf;
}

// Whether any file appeared below `directory` while `run` ran, looked for every millisecond.
template <typename Run>
bool any_file_appeared_while(const std::string& directory, Run run) {
  std::atomic<bool> done{false}, seen{false};
  std::thread watcher([&] {
    while (!done) {
      if (!orvent_test::files_below(directory).empty()) seen = true;
      usleep(1000);
    }
  });
  run();
  done = true;
  watcher.join();
  return seen;
}

TEST(DocumentFileTest, APdfFileIsReadByTheInterpreterAndRendersAsItsBytes) {
  set_antialiasing(0, 0);
  for (const char* name : {"libtasn1-manual.pdf", "gnuplot-landscape.pdf"}) {
    SCOPED_TRACE(name);
    std::string path = orvent_test::corpus_file(name);
    SKIP_WITHOUT_CORPUS(path);
    std::string fromMemory;
    ASSERT_EQ(render_file(path, &fromMemory), B_OK);
    {
      CountingFile file(path.c_str());
      BMallocIO out;
      ASSERT_EQ(Translate(&file, nullptr, nullptr, 0, &out), B_OK);
      EXPECT_TRUE(orvent_test::contents(out) == fromMemory);
      // Its first bytes, which tell what it is (to the translator and to the renderer), and
      // nothing more.
      EXPECT_LE(file.BytesRead(), 16);
    }
    {
      // As a host reads a file: through a buffer.
      auto* file = new CountingFile(path.c_str());
      BBufferIO buffered(file, 65536, true);
      BMallocIO out;
      ASSERT_EQ(Translate(&buffered, nullptr, nullptr, 0, &out), B_OK);
      EXPECT_TRUE(orvent_test::contents(out) == fromMemory);
      EXPECT_LE(file->BytesRead(), 65536);
    }
  }
}

// translate reading a 20 MB PDF from its file and from standard input: the same picture,
// and no file of it in the interpreter's directory at any moment.
TEST(DocumentFileTest, NoCopyOfAPdfIsWrittenFromAFileOrFromAPipe) {
  TempDir scratch, temporary;
  std::string pdf = make_large_pdf(scratch, 20);
  const std::vector<std::string> environment = {"TMPDIR=" + temporary.path()};
  orvent_test::ProgramResult fromFile, fromPipe;
  EXPECT_FALSE(any_file_appeared_while(temporary.path(), [&] {
    fromFile = orvent_test::run_program(
        {translate_program(), "-t", "bits", pdf, scratch.file("file.bits")}, environment);
  }));
  ASSERT_EQ(fromFile.status, 0) << fromFile.err;
  std::string document = orvent_test::read_file(pdf);
  EXPECT_FALSE(any_file_appeared_while(temporary.path(), [&] {
    fromPipe = orvent_test::run_program(
        {translate_program(), "-t", "bits", "-", scratch.file("pipe.bits")}, environment, document);
  }));
  ASSERT_EQ(fromPipe.status, 0) << fromPipe.err;
  std::string picture = orvent_test::read_file(scratch.file("file.bits"));
  EXPECT_EQ(picture.size(), 32u + 4u * 612 * 792);
  EXPECT_TRUE(picture == orvent_test::read_file(scratch.file("pipe.bits")));
  EXPECT_TRUE(orvent_test::no_files_left(temporary.path()));
}

}  // namespace
