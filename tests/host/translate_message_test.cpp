// What translate says when something fails: the status in words with its name after, the
// real reason of a failed write, and file names escaped so that no name can forge a line.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "translate_program.h"

namespace {

using host_test::lines_of;
using host_test::run_translate;
using host_test::sample_bitmap;
using orvent_test::TempDir;
using orvent_test::write_file;

struct WordsCase {
  const char* label;
  std::vector<std::string> arguments;  // "@" stands for the scratch directory
  std::string err;                     // likewise
};

std::string placed(const std::string& text, const TempDir& dir) {
  std::string out = text;
  for (size_t at; (at = out.find('@')) != std::string::npos;) out.replace(at, 1, dir.path());
  return out;
}

// A UNIX socket, which no one can open as a file: an errno the kit has no status for.
void make_socket(const std::string& path) {
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  ASSERT_LT(path.size(), sizeof(address.sun_path));
  path.copy(address.sun_path, path.size());
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  close(fd);
}

TEST(HostMessageTest, AStatusIsToldInWordsWithItsNameAfter) {
  const WordsCase cases[] = {
      {"missing input", {"@/missing.eps", "@/out.png"},
       "translate: @/missing.eps: No such file or directory (B_ENTRY_NOT_FOUND)\n"},
      {"full disk", {"-t", "bits", "@/in", "/dev/full"},
       "translate: /dev/full: No space left on device (B_DEVICE_FULL)\n"},
      {"full disk, PNG", {"-t", "png", "@/in", "/dev/full"},
       "translate: /dev/full: No space left on device (B_DEVICE_FULL)\n"},
      {"an errno without a status", {"-t", "bits", "@/in", "@/socket"},
       "translate: @/socket: No such device or address (errno 6)\n"},
      {"a status without a name", {"-a", host_test::test_add_on("careless.so"), "-t", "PART", "@/in", "@/out"},
       "translate: @/in: unknown status (-7)\n"},
  };
  TempDir dir;
  write_file(dir.file("in"), sample_bitmap(200, 200));
  make_socket(dir.file("socket"));
  for (const WordsCase& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<std::string> arguments;
    for (const std::string& argument : c.arguments) arguments.push_back(placed(argument, dir));
    orvent_test::ProgramResult result = run_translate(arguments);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, placed(c.err, dir));
  }
}

// A write the system takes only in part is told by what stopped it, not as a short write: a
// reader that leaves the pipe after 100 bytes of a 256 KiB bitmap written at once, with
// SIGPIPE ignored so that the write fails rather than the process. And a file that may not
// grow to the bitmap's size (the file size limit, SIGXFSZ ignored) is told as the output's
// failure.
TEST(HostMessageTest, AWriteCutShortIsToldByItsReason) {
  TempDir dir;
  write_file(dir.file("doc.ps"), "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 256 256\nshowpage\n");
  const std::pair<const char*, std::string> cases[] = {
      {"trap '' PIPE; exec \"$0\" -t bits \"$1\" - 2>\"$2\" | head -c 100 >/dev/null",
       "translate: -: Broken pipe (errno 32)"},
      {"ulimit -f 100 && trap '' XFSZ && exec \"$0\" -t bits \"$1\" \"$1.bits\" 2>\"$2\"",
       "translate: " + dir.file("doc.ps.bits") + ": File too large (B_FILE_TOO_LARGE)"},
  };
  for (const auto& [command, last] : cases) {
    SCOPED_TRACE(command);
    orvent_test::run_program({"/bin/sh", "-c", command, host_test::translate_path(),
                              dir.file("doc.ps"), dir.file("err")},
                             {host_test::fake_library_entry(), "FAKE_GSDLL_SIZE=256x256"});
    std::vector<std::string> lines = lines_of(orvent_test::read_file(dir.file("err")));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), last);
    EXPECT_EQ(host_test::directory_entries(dir.path()), (std::vector<std::string>{"doc.ps", "err"}));
  }
}

TEST(HostMessageTest, NamesWithControlCharactersAreEscapedInEveryReportLine) {
  TempDir dir;
  const std::string odd = "two\nlines\tand\x01\\";
  const std::string shown = "two\\nlines\\tand\\x01\\\\";
  write_file(dir.file(odd + "a.bits"), sample_bitmap(2, 2));
  write_file(dir.file(odd + "b.junk"), "junk");

  orvent_test::ProgramResult missing = run_translate({dir.file(odd), dir.file("out")});
  EXPECT_EQ(missing.err, "translate: " + dir.file(shown) + ": " + STATUS_TEXT(B_ENTRY_NOT_FOUND) + "\n");
  orvent_test::ProgramResult addOn = run_translate({"-a", dir.file(odd), "-l"});
  ASSERT_EQ(lines_of(addOn.err).size(), 1u) << addOn.err;
  EXPECT_TRUE(host_test::starts_with(addOn.err, "translate: cannot load the add-on " + dir.file(shown) + ": "))
      << addOn.err;
  orvent_test::ProgramResult option = run_translate({"-t", odd, "a", "b"});
  EXPECT_EQ(lines_of(option.err).at(0), "translate: unknown type \"" + shown +
                                             "\": give png, ppm, eps, bits, any or four characters");

  orvent_test::ProgramResult batch =
      run_translate({"-j", "1", "-o", dir.file("out"), dir.file(odd + "a.bits"), dir.file(odd + "b.junk")});
  EXPECT_EQ(batch.status, 1);
  EXPECT_EQ(lines_of(batch.out),
            (std::vector<std::string>{"converted " + dir.file(shown + "a.bits") + " -> " +
                                          dir.file("out/" + shown + "a.png"),
                                      "failed " + dir.file(shown + "b.junk"),
                                      "translate: 1 converted, 1 failed"}));
  EXPECT_EQ(batch.err, "translate: " + dir.file(shown + "b.junk") + ": " + host_test::kUnknownKind + "\n");
}

}  // namespace
