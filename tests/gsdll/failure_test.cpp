// Conversions that go wrong: an error halfway, a document that never ends, a worker that dies,
// calls out of order. Each ends cleanly, keeps what was drawn, and the next instance works.
#include <dirent.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>

#include <gtest/gtest.h>

#include "adapter_harness.h"
#include "support/interpreter_processes.h"
#include "support/test_support.h"

namespace adapter_test {
namespace {

using orvent_test::interpreter_processes;
using orvent_test::interpreters_end;
using orvent_test::no_files_left;
using orvent_test::spare_processes;
using orvent_test::template_processes;

// Whether the interpreters come down to one within a few seconds.
bool only_one_interpreter() {
  return orvent_test::within_patience([] { return interpreter_processes().size() == 1u; });
}

class GsdllFailureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(adapter().error, "");
    reset_recording();
    setenv("TMPDIR", fScratch.path().c_str(), 1);
  }
  void TearDown() override {
    unsetenv("ORVENT_GS_TIME_LIMIT");
    unsetenv("TMPDIR");
  }
  // A conversion after a failure starts, renders and ends as any other.
  void ExpectNextConversionWorks() {
    reset_recording();
    ASSERT_EQ(init_device("-sDEVICE=beos"), 0);
    // Only the new instance's interpreter: any earlier one ends (a copy that answered its exit
    // goes by itself, beside the next one, where copies run apart).
    EXPECT_TRUE(only_one_interpreter());
    Conversion run = convert("0 0 translate\n", kSquare);
    EXPECT_EQ(run.end, 0);
    EXPECT_TRUE(square_drawn(recording()));
    EXPECT_EQ(adapter().exit(), 0);
    EXPECT_TRUE(interpreters_end());
    EXPECT_TRUE(no_files_left(fScratch.path()));
  }
  orvent_test::TempDir fScratch;
};

// The document goes to the interpreter in large pieces without waiting for each to be
// answered: an error comes back by the end of the document at the latest, and nothing after
// it is run.
TEST_F(GsdllFailureTest, AnErrorHalfwayStopsTheFeedAndKeepsWhatWasDrawn) {
  ASSERT_EQ(init_device("-sDEVICE=beos"), 0);
  ASSERT_EQ(adapter().begin(), 0);
  const std::string line = "0 0 translate\n";
  EXPECT_EQ(adapter().cont(line.data(), (int)line.size()), 0);
  recording().armed = true;
  const std::string drawn = std::string(kSquare) + "1 0 div\n";
  EXPECT_EQ(adapter().cont(drawn.data(), (int)drawn.size()), 0);
  const std::string later = "(after the error) print flush\n";
  adapter().cont(later.data(), (int)later.size());
  EXPECT_EQ(adapter().end(), -23);  // undefinedresult
  EXPECT_EQ(recording().Count(GSDLL_SYNC), 1);
  EXPECT_TRUE(square_drawn(recording()));
  EXPECT_NE(adapter().cont(later.data(), (int)later.size()), 0);
  EXPECT_NE(adapter().end(), 0);
  EXPECT_EQ(recording().Count(GSDLL_SYNC), 1);
  EXPECT_EQ(recording().output.find("after the error"), std::string::npos);
  EXPECT_EQ(adapter().exit(), 0);
  ExpectNextConversionWorks();
}

TEST_F(GsdllFailureTest, ADocumentThatNeverEndsIsStoppedAtTheTimeLimit) {
  struct Case {
    const char* what;
    std::string document;
  } cases[] = {
      {"stopped while fed", std::string(kSquare) + "{} loop\n"},
      // The last token is only read at the end.
      {"stopped at the end", std::string(kSquare) + "{} loop"},
      {"stopped while printing", std::string(kSquare) + "{ (x) print } loop\n"},
  };
  setenv("ORVENT_GS_TIME_LIMIT", "2", 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset_recording();
    ASSERT_EQ(init_device("-sDEVICE=beos"), 0);
    auto start = std::chrono::steady_clock::now();
    Conversion run = convert("0 0 translate\n", c.document);
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(seconds, 1.9);
    EXPECT_LT(seconds, 5.0);
    EXPECT_TRUE(run.end != 0 || (!run.pieces.empty() && run.pieces.back() != 0));
    EXPECT_EQ(recording().Count(GSDLL_SYNC), 1);
    EXPECT_TRUE(square_drawn(recording()));
    EXPECT_EQ(adapter().exit(), 0);
    // The stopped instance said its device is gone, and left no file.
    EXPECT_EQ(recording().events.back().message, GSDLL_DEVICE);
    EXPECT_EQ(recording().events.back().count, 0u);
    EXPECT_TRUE(interpreters_end());
    EXPECT_TRUE(no_files_left(fScratch.path()));
  }
  ExpectNextConversionWorks();
}

// The end of an instance lets out the interpreter's pending output by running PostScript,
// which a document may have taken over; the time limit holds there too.
TEST_F(GsdllFailureTest, ADocumentThatTakesOverTheEndIsStoppedAtTheTimeLimit) {
  setenv("ORVENT_GS_TIME_LIMIT", "2", 1);
  ASSERT_EQ(init_device("-sDEVICE=beos"), 0);
  Conversion run = convert("0 0 translate\n", std::string(kSquare) + "/flush { {} loop } def\n");
  EXPECT_EQ(run.end, 0);
  auto start = std::chrono::steady_clock::now();
  EXPECT_NE(adapter().exit(), 0);
  double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(seconds, 5.0);
  EXPECT_TRUE(square_drawn(recording()));
  EXPECT_EQ(recording().events.back().message, GSDLL_DEVICE);
  EXPECT_EQ(recording().events.back().count, 0u);
  EXPECT_TRUE(interpreters_end());
  EXPECT_TRUE(no_files_left(fScratch.path()));
  ExpectNextConversionWorks();
}

TEST_F(GsdllFailureTest, AnInterpreterThatDiesEndsTheConversionCleanly) {
  ASSERT_EQ(init_device("-sDEVICE=beos"), 0);
  std::vector<pid_t> interpreters = interpreter_processes();
  ASSERT_EQ(interpreters.size(), 1u);
  ASSERT_EQ(adapter().begin(), 0);
  const std::string line = "0 0 translate\n";
  adapter().cont(line.data(), (int)line.size());
  EXPECT_EQ(adapter().cont(kSquare, (int)strlen(kSquare)), 0);
  kill(interpreters[0], SIGKILL);
  EXPECT_EQ(adapter().end(), GSDLL_FATAL);
  EXPECT_EQ(recording().Count(GSDLL_SYNC), 1);
  EXPECT_EQ(adapter().exit(), 0);
  EXPECT_TRUE(interpreters_end());
  ExpectNextConversionWorks();
}

// A template that dies is replaced at the next conversion, which renders as any other.
TEST_F(GsdllFailureTest, ATemplateThatDiesIsReplaced) {
  ExpectNextConversionWorks();
  std::vector<pid_t> templates = template_processes();
  ASSERT_FALSE(templates.empty());
  for (pid_t one : templates) kill(one, SIGKILL);
  ExpectNextConversionWorks();
  std::vector<pid_t> now = template_processes();
  ASSERT_EQ(now.size(), 1u);
  EXPECT_EQ(std::find(templates.begin(), templates.end(), now[0]), templates.end());
}

// The next copy is forked ahead while one runs, and one that dies before it is asked for is
// no loss: the next conversion gets another.
TEST_F(GsdllFailureTest, ASpareThatDiesIsReplaced) {
  ExpectNextConversionWorks();
  std::vector<pid_t> spares;
  for (int waited = 0; waited < 2000 && spares.empty(); waited += 10) {
    spares = spare_processes();
    if (spares.empty()) usleep(10 * 1000);
  }
  ASSERT_EQ(spares.size(), 1u);
  kill(spares[0], SIGKILL);
  ExpectNextConversionWorks();
  std::vector<pid_t> now = spare_processes();
  EXPECT_TRUE(std::find(now.begin(), now.end(), spares[0]) == now.end());
}

// Where no template is wanted, each conversion has a `--single` worker, as before: a child of
// this process, where a copy is its template's child.
TEST_F(GsdllFailureTest, WithoutTemplatesEachConversionHasAWorkerOfItsOwn) {
  for (const char* wanted : {"1", "0"}) {
    SCOPED_TRACE(wanted);
    setenv("ORVENT_GS_TEMPLATES", wanted, 1);
    ASSERT_EQ(init_device("-sDEVICE=beos"), 0);
    std::vector<pid_t> interpreters = interpreter_processes();
    ASSERT_EQ(interpreters.size(), 1u);
    std::ifstream stat("/proc/" + std::to_string(interpreters[0]) + "/stat");
    std::string line;
    std::getline(stat, line);
    pid_t parent = 0;
    sscanf(line.c_str() + line.rfind(')') + 2, "%*c %d", &parent);
    EXPECT_EQ(parent == getpid(), strcmp(wanted, "0") == 0);
    EXPECT_EQ(adapter().exit(), 0);
    ExpectNextConversionWorks();
  }
  unsetenv("ORVENT_GS_TEMPLATES");
}

TEST_F(GsdllFailureTest, ExitWorksAtEveryStep) {
  // Right after init, after begin, and in the middle of a document.
  for (int steps = 0; steps < 3; steps++) {
    SCOPED_TRACE(steps);
    reset_recording();
    ASSERT_EQ(init_device("-sDEVICE=beos"), 0);
    if (steps >= 1) {
      EXPECT_EQ(adapter().begin(), 0);
    }
    if (steps >= 2) {
      EXPECT_EQ(adapter().cont("%!\n0 0 moveto (unfinished", 25), 0);
    }
    EXPECT_EQ(adapter().exit(), 0);
    // The interpreter ends by itself, and takes its files with it.
    EXPECT_TRUE(interpreters_end());
    EXPECT_TRUE(no_files_left(fScratch.path()));
  }
  ExpectNextConversionWorks();
  EXPECT_TRUE(interpreters_end());
}

// A host that lets the system reap its children leaves the adapter nothing to collect; that
// must neither hang it nor stop the next conversion.
TEST_F(GsdllFailureTest, AHostThatLetsTheSystemReapItsChildrenStillConverts) {
  struct sigaction ignore = {}, previous = {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGCHLD, &ignore, &previous);
  ExpectNextConversionWorks();
  setenv("ORVENT_GS_TIME_LIMIT", "1", 1);
  ASSERT_EQ(init_device("-sDEVICE=beos"), 0);
  Conversion stopped = convert("0 0 translate\n", std::string(kSquare) + "{} loop\n");
  EXPECT_TRUE(stopped.end != 0 || (!stopped.pieces.empty() && stopped.pieces.back() != 0));
  EXPECT_EQ(adapter().exit(), 0);
  unsetenv("ORVENT_GS_TIME_LIMIT");
  ExpectNextConversionWorks();
  sigaction(SIGCHLD, &previous, nullptr);
}

TEST_F(GsdllFailureTest, CallsOutOfOrderAreRefused) {
  EXPECT_NE(adapter().begin(), 0);
  EXPECT_NE(adapter().cont("%!\n", 3), 0);
  EXPECT_NE(adapter().end(), 0);
  ASSERT_EQ(init_device("-sDEVICE=beos"), 0);
  EXPECT_NE(adapter().cont("%!\n", 3), 0);
  EXPECT_NE(adapter().end(), 0);
  EXPECT_EQ(adapter().begin(), 0);
  EXPECT_NE(adapter().begin(), 0);
  // Nothing to pass on is no error, and is not passed on.
  EXPECT_EQ(adapter().cont("%!\n", 0), 0);
  EXPECT_EQ(adapter().cont(nullptr, 10), 0);
  EXPECT_EQ(adapter().end(), 0);
  EXPECT_NE(adapter().end(), 0);
  EXPECT_NE(adapter().cont("%!\n", 3), 0);
  EXPECT_EQ(adapter().exit(), 0);
  EXPECT_NE(adapter().begin(), 0);
  ExpectNextConversionWorks();
}

}  // namespace
}  // namespace adapter_test
