#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace {

using orvent_test::read_file;

// A number memcheck reports, as in "definitely lost: 1,024 bytes".
long reported(const std::string& log, const std::string& what) {
  std::smatch match;
  if (!std::regex_search(log, match, std::regex(what + ": ([0-9,]+)"))) return -1;
  std::string digits;
  for (char c : match[1].str())
    if (c != ',') digits += c;
  return atol(digits.c_str());
}

// What memcheck found lost; a process that freed every block gets no leak summary at all.
long lost(const std::string& log, const std::string& what) {
  if (log.find("All heap blocks were freed -- no leaks are possible") != std::string::npos)
    return 0;
  return reported(log, what);
}

// The log of a process once memcheck has written its summary. The interpreter's processes
// end after the host has gone on, so their summaries may come a little later.
std::string finished_log(const std::string& path) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  std::string log = read_file(path);
  while (log.find("ERROR SUMMARY") == std::string::npos &&
         std::chrono::steady_clock::now() < deadline) {
    usleep(50 * 1000);
    log = read_file(path);
  }
  return log;
}

struct MemcheckCase {
  const char* name;
  std::vector<std::string> environment;
  size_t processes;
};

// translate converting one page starts a `--single` worker; asked for templates, it forks a
// copy of a template for the document, and the template forks another ahead for a next
// conversion that never comes.
const MemcheckCase kMemcheckCases[] = {
    {"worker of its own", {}, 2},
    {"template, copy and spare", {"ORVENT_GS_TEMPLATES=1"}, 4},
};

TEST(MemcheckTest, ConvertingACorpusDocumentHasNoErrorAndNoLeak) {
  std::string document = orvent_test::corpus_file("ridt91.eps");
  SKIP_WITHOUT_CORPUS(document);
  if (access("/usr/bin/valgrind", X_OK) != 0) GTEST_SKIP() << "valgrind is not installed";
  for (const MemcheckCase& c : kMemcheckCases) {
    SCOPED_TRACE(c.name);
    // Beside the build, not under /tmp: a worker in namespaces of its own has a tmpfs of its
    // own over /tmp, where what it wrote would never reach the test. No gdbserver either,
    // whose pipes valgrind makes in the TMPDIR a worker leaves behind.
    orvent_test::TempDir logs(orvent_test::build_dir());
    orvent_test::ProgramResult result = orvent_test::run_program(
        {"/usr/bin/valgrind", "--vgdb=no", "--leak-check=full", "--trace-children=yes",
         "--suppressions=" + std::string(getenv("ORVENT_VALGRIND_SUPPRESSIONS")),
         "--log-file=" + logs.file("memcheck.%p"), orvent_test::build_dir() + "/translate", "-t",
         "bits", document, logs.file("out.bits")},
        c.environment);
    ASSERT_EQ(result.status, 0) << result.err;
    std::vector<std::string> processes;
    for (const std::string& name : orvent_test::directory_entries(logs.path()))
      if (name.rfind("memcheck.", 0) == 0) processes.push_back(name);
    ASSERT_EQ(processes.size(), c.processes);
    for (const std::string& name : processes) {
      std::string log = finished_log(logs.file(name));
      SCOPED_TRACE(log);
      EXPECT_EQ(reported(log, "ERROR SUMMARY"), 0);
      EXPECT_EQ(lost(log, "definitely lost"), 0);
      EXPECT_EQ(lost(log, "indirectly lost"), 0);
    }
  }
}

}  // namespace
