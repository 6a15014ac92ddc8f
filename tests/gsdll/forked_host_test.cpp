// A host that forks after its first conversion, as `translate -j` does: the child converts
// through the template its parent started, with no template of its own, and the parent's
// conversions go on as before, also while the child's run.
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include <gtest/gtest.h>

#include "adapter_harness.h"
#include "support/interpreter_processes.h"
#include "support/test_support.h"

namespace adapter_test {
namespace {

// The reasons a child gives in its exit status.
enum ChildResult { kConverted = 0, kInitFailed = 10, kEndFailed, kNotDrawn, kOwnTemplate };

// One conversion of the square; 0, or what failed.
int convert_square() {
  reset_recording();
  if (init_device("-sDEVICE=beos") != 0) return kInitFailed;
  Conversion run = convert("0 0 translate\n", kSquare);
  bool drawn = square_drawn(recording());
  if (adapter().exit() != 0 || run.end != 0) return kEndFailed;
  return drawn ? kConverted : kNotDrawn;
}

int child_converts() {
  int result = convert_square();
  if (result != kConverted) return result;
  return orvent_test::template_processes().empty() ? kConverted : kOwnTemplate;
}

class GsdllForkedHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(adapter().error, "");
    setenv("TMPDIR", fScratch.path().c_str(), 1);
  }
  void TearDown() override { unsetenv("TMPDIR"); }
  orvent_test::TempDir fScratch;
};

TEST_F(GsdllForkedHostTest, ChildrenConvertThroughTheParentsTemplate) {
  ASSERT_EQ(convert_square(), kConverted);
  std::vector<pid_t> templates = orvent_test::template_processes();
  ASSERT_EQ(templates.size(), 1u);
  constexpr int kChildren = 4;
  std::vector<pid_t> children;
  for (int i = 0; i < kChildren; i++) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(child_converts());
    children.push_back(child);
  }
  // The parent converts meanwhile.
  EXPECT_EQ(convert_square(), kConverted);
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child was ended by a signal";
    EXPECT_EQ(WEXITSTATUS(status), kConverted);
  }
  // The children's ends leave the parent its template.
  EXPECT_EQ(convert_square(), kConverted);
  EXPECT_EQ(orvent_test::template_processes(), templates);
  EXPECT_TRUE(orvent_test::interpreters_end());
}

// A child forked while its parent's conversion is under way converts as any other, and the
// parent's conversion finishes as if there had been no fork.
TEST_F(GsdllForkedHostTest, AForkInTheMiddleOfAConversionHarmsNeither) {
  ASSERT_EQ(convert_square(), kConverted);
  reset_recording();
  ASSERT_EQ(init_device("-sDEVICE=beos"), 0);
  ASSERT_EQ(adapter().begin(), 0);
  ASSERT_EQ(adapter().cont("0 0 translate\n", 14), 0);
  recording().armed = true;
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(child_converts());
  ASSERT_EQ(adapter().cont(kSquare, (int)strlen(kSquare)), 0);
  EXPECT_EQ(adapter().end(), 0);
  EXPECT_TRUE(square_drawn(recording()));
  EXPECT_EQ(adapter().exit(), 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), kConverted);
}

}  // namespace
}  // namespace adapter_test
