// translate as a Unix converter: "-" reads standard input and writes standard output, a FIFO
// is read and written like a pipe, and a destination that is not a regular file (a device, a
// FIFO, standard output) is written front to back without being sized.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>

#include <thread>

#include "picture_files.h"
#include "translate_program.h"

namespace {

using host_test::contains;
using host_test::decode_png;
using host_test::directory_entries;
using host_test::run_translate;
using host_test::sample_bitmap;
using host_test::sample_postscript;
using host_test::starts_with;
using orvent_test::read_file;
using orvent_test::TempDir;
using orvent_test::write_file;

using Names = std::vector<std::string>;

const std::string kWithFakeLibrary = host_test::fake_library_entry();

// What translate makes of a file with the same options, to compare the streams with.
std::string converted_from_file(const std::string& content, const std::vector<std::string>& options,
                                const std::string& outLeaf) {
  TempDir dir;
  write_file(dir.file("in"), content);
  std::vector<std::string> arguments = options;
  arguments.insert(arguments.end(), {dir.file("in"), dir.file(outLeaf)});
  orvent_test::ProgramResult result = run_translate(arguments, {kWithFakeLibrary});
  EXPECT_EQ(result.status, 0) << result.err;
  return read_file(dir.file(outLeaf));
}

struct PipeCase {
  const char* label;
  std::string content;
  std::vector<std::string> options;
  const char* sameAs;  // the OUT name that makes the same file from a file
};

// Standard input's kind comes from its first bytes, as a file's does; standard output is
// PNG unless -t says otherwise.
TEST(HostStreamTest, StandardInputToStandardOutputGivesWhatFilesGive) {
  host_test::PngLayout png;
  png.width = 2;
  png.rows = "\x01\x02\x03\x04\x05\x06";
  const PipeCase cases[] = {
      {"bitmap to PNG", sample_bitmap(5, 3), {}, "out.png"},
      {"PostScript to PNG", sample_postscript(), {}, "out.png"},
      {"PostScript to bits", sample_postscript(), {"-t", "bits"}, "out"},
      {"bitmap to EPS", sample_bitmap(4, 2), {"-t", "eps"}, "out"},
      {"PNG to bits", host_test::png_file(png), {"-t", "bits"}, "out"},
      {"PPM to EPS", "P6 1 1 255\n\x10\x20\x30", {"-t", "eps"}, "out"},
  };
  for (const PipeCase& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<std::string> argv = {host_test::translate_path()};
    argv.insert(argv.end(), c.options.begin(), c.options.end());
    argv.insert(argv.end(), {"-", "-"});
    orvent_test::ProgramResult result = orvent_test::run_program(argv, {kWithFakeLibrary}, c.content);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    std::string expected = converted_from_file(c.content, c.options, c.sameAs);
    EXPECT_FALSE(expected.empty());
    EXPECT_TRUE(result.out == expected) << result.out.size() << " bytes, not " << expected.size();
  }
}

// `translate IN -` once made a file named "-"; and what the add-on prints on standard output
// must not get into the picture there.
TEST(HostStreamTest, StandardOutputCarriesThePictureAloneAndNoFileIsNamedDash) {
  TempDir dir, empty;
  write_file(dir.file("doc.ps"), sample_postscript());
  orvent_test::ProgramResult result = orvent_test::run_program(
      {"/bin/sh", "-c", "cd \"$1\" && exec \"$0\" -t bits doc.ps -", host_test::translate_path(),
       dir.path()},
      {"ORVENT_LIB_DIR=" + empty.path()});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_TRUE(starts_with(result.err, "EPS detected but libgs unavailable\n")) << result.err;
  EXPECT_EQ(directory_entries(dir.path()), Names{"doc.ps"});
}

// Appended to a file through standard output, the picture follows what the file held: it is
// written where standard output stands and never sized.
TEST(HostStreamTest, AStandardOutputOpenedForAppendingKeepsWhatItHeld) {
  TempDir dir;
  write_file(dir.file("in"), sample_postscript());
  write_file(dir.file("log"), "before\n");
  orvent_test::ProgramResult result = orvent_test::run_program(
      {"/bin/sh", "-c", "exec \"$0\" -t bits \"$1\" - >> \"$2\"", host_test::translate_path(),
       dir.file("in"), dir.file("log")},
      {kWithFakeLibrary});
  ASSERT_EQ(result.status, 0) << result.err;
  std::string log = read_file(dir.file("log"));
  EXPECT_TRUE(starts_with(log, "before\nbits")) << log.substr(0, 20);
  EXPECT_TRUE(log.substr(7) == converted_from_file(sample_postscript(), {"-t", "bits"}, "out"));
}

// A rendered bitmap is sized before it is written; a device takes no size and that is no
// failure (once "SetSize returns -2147483643").
TEST(HostStreamTest, ARenderedDocumentGoesToADevice) {
  TempDir dir;
  write_file(dir.file("doc.ps"), sample_postscript());
  for (const char* type : {"bits", "png"}) {
    SCOPED_TRACE(type);
    orvent_test::ProgramResult result =
        run_translate({"-t", type, dir.file("doc.ps"), "/dev/null"}, {kWithFakeLibrary});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
  }
}

// The other end of a FIFO, run beside translate: it writes `content` into it, or reads
// everything from it. Where translate never opened the FIFO, Join opens the other end itself,
// so that the peer does not wait for ever.
class FifoPeer {
 public:
  FifoPeer(const std::string& path, const std::string* content) : fPath(path), fWrites(content) {
    fThread = std::thread([this, content] {
      if (content != nullptr)
        write_file(fPath, *content);
      else
        fRead = read_file(fPath);
      fDone = true;
    });
  }
  ~FifoPeer() { Join(); }
  const std::string& Join() {
    while (!fDone) {
      int end = open(fPath.c_str(), (fWrites ? O_RDONLY : O_WRONLY) | O_NONBLOCK);
      if (end >= 0) close(end);
      usleep(10 * 1000);
    }
    if (fThread.joinable()) fThread.join();
    return fRead;
  }

 private:
  std::string fPath;
  bool fWrites;
  std::atomic<bool> fDone{false};
  std::thread fThread;
  std::string fRead;
};

TEST(HostStreamTest, AFifoIsReadIntoMemoryAndWrittenFrontToBack) {
  TempDir dir;
  std::string document = sample_postscript();
  std::string expected = converted_from_file(document, {"-t", "bits"}, "out");
  ASSERT_EQ(mkfifo(dir.file("in").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo(dir.file("out").c_str(), 0600), 0);
  FifoPeer writer(dir.file("in"), &document);
  FifoPeer reader(dir.file("out"), nullptr);
  orvent_test::ProgramResult result =
      run_translate({"-t", "bits", dir.file("in"), dir.file("out")}, {kWithFakeLibrary});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(reader.Join() == expected);
  EXPECT_EQ(directory_entries(dir.path()), (Names{"in", "out"}));
}

}  // namespace
