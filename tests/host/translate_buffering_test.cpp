// translate's files are buffered: a writer that writes ~300-byte blocks and a reader that
// takes the document header a byte at a time must not cost a system call per block. Counted
// with strace, where it is installed.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <sstream>

#include "translate_program.h"

namespace {

using orvent_test::TempDir;
using orvent_test::write_file;

constexpr int kSide = 256;  // the EPS text of 256 x 256 pixels is some 400 KB
// At 64 KB a buffer that is some seven writes; unbuffered it is over a thousand.
constexpr long kMostWrites = 40;
// The bounding box scan reads up to 40 lines a byte at a time; reading the program and its
// libraries takes a few dozen reads of its own.
constexpr long kMostReads = 120;

std::string find_strace() {
  const char* path = getenv("PATH");
  std::istringstream directories(path != nullptr ? path : "/usr/bin:/bin");
  for (std::string directory; std::getline(directories, directory, ':');) {
    std::string candidate = directory + "/strace";
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

// System calls of the given names that translate made, from strace's summary table.
long count_calls(const std::string& summary, const std::vector<std::string>& names) {
  long total = 0;
  std::istringstream lines(summary);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::vector<std::string> words;
    for (std::string word; fields >> word;) words.push_back(word);
    if (words.size() < 5) continue;
    for (const std::string& name : names)
      if (words.back() == name) total += strtol(words[3].c_str(), nullptr, 10);
  }
  return total;
}

struct TracedRun {
  orvent_test::ProgramResult result;
  std::string summary;  // "" when strace could not trace the program
};

// translate under strace, counting the given system calls. LeakSanitizer, in a sanitizer
// build, cannot work under a tracer, so it is turned off for this run.
TracedRun run_traced(const std::string& strace, const TempDir& dir, const char* calls,
                     const std::vector<std::string>& arguments,
                     std::vector<std::string> environment) {
  std::string summary = dir.file("summary");
  std::vector<std::string> argv = {strace,
                                   "-c",
                                   "-e",
                                   std::string("trace=") + calls,
                                   "-o",
                                   summary,
                                   host_test::translate_path()};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  environment.push_back("ASAN_OPTIONS=detect_leaks=0");
  TracedRun run;
  run.result = orvent_test::run_program(argv, environment);
  run.summary = orvent_test::read_file(summary);
  return run;
}

#define SKIP_WITHOUT_STRACE(strace)                                                           \
  do {                                                                                        \
    if ((strace).empty()) GTEST_SKIP() << "strace is not installed (apt-get install strace)"; \
  } while (0)

TEST(HostBufferingTest, TheEpsWriterCostsAFewWritesNotOnePerBlock) {
  std::string strace = find_strace();
  SKIP_WITHOUT_STRACE(strace);
  TempDir dir;
  write_file(dir.file("in"), host_test::sample_bitmap(kSide, kSide));
  TracedRun run =
      run_traced(strace, dir, "write,pwrite64", {"-t", "eps", dir.file("in"), dir.file("out")}, {});
  if (run.summary.empty()) GTEST_SKIP() << "strace could not trace here: " << run.result.err;
  ASSERT_EQ(run.result.status, 0) << run.result.err;
  std::string eps = orvent_test::read_file(dir.file("out"));
  ASSERT_GT(eps.size(), 6u * kSide * kSide);
  long writes = count_calls(run.summary, {"write", "pwrite64"});
  EXPECT_GT(writes, 0) << run.summary;
  EXPECT_LE(writes, kMostWrites) << run.summary;
}

TEST(HostBufferingTest, TheRenderersByteReadsCostAFewReads) {
  std::string strace = find_strace();
  SKIP_WITHOUT_STRACE(strace);
  TempDir dir;
  // Forty long comment lines before the bounding box: some 4 KB read a byte at a time.
  std::string document = "%!PS-Adobe-3.0 EPSF-3.0\n";
  for (int line = 0; line < 38; line++) document += "%%Title: " + std::string(100, 'x') + "\n";
  document += "%%BoundingBox: 0 0 8 8\nshowpage\n";
  write_file(dir.file("in"), document);
  TracedRun run =
      run_traced(strace, dir, "read,pread64", {"-t", "bits", dir.file("in"), dir.file("out")},
                 {host_test::fake_library_entry(), "FAKE_GSDLL_SIZE=8x8"});
  if (run.summary.empty()) GTEST_SKIP() << "strace could not trace here: " << run.result.err;
  ASSERT_EQ(run.result.status, 0) << run.result.err;
  // The document went all the way through the renderer into a bitmap stream.
  EXPECT_TRUE(host_test::starts_with(orvent_test::read_file(dir.file("out")), "bits"));
  long reads = count_calls(run.summary, {"read", "pread64"});
  EXPECT_GT(reads, 0) << run.summary;
  EXPECT_LE(reads, kMostReads) << run.summary;
}

}  // namespace
