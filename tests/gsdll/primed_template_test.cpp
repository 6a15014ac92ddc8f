// The primed template: a template's fork that builds the DeviceCMYK colour link after the
// template's start and then forks the copies. Its copies draw exactly as a fresh interpreter
// does, and a primed template that is lost leaves the template to fork its copies itself.
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "adapter_harness.h"
#include "support/interpreter_processes.h"
#include "support/test_support.h"

namespace adapter_test {
namespace {

using orvent_test::interpreter_processes;
using orvent_test::parent_of;
using orvent_test::primed_processes;
using orvent_test::spare_processes;
using orvent_test::template_processes;

struct Drawing {
  const char* what;
  const char* document;
};

// Each space in turn, and an image whose samples go through the CMYK link one by one; away
// from the page's corners, so that whatever else is on the page is seen too.
const Drawing kDrawings[] = {
    {"a fill in DeviceCMYK", "%!\n0.25 0.5 0.75 0.125 setcmykcolor 200 200 100 100 rectfill\n"},
    {"fills in DeviceGray, DeviceRGB and DeviceCMYK",
     "%!\n0.3 setgray 200 200 50 50 rectfill 0.9 0.2 0.1 setrgbcolor 250 200 50 50 rectfill\n"
     "0 0.6 0.3 0.1 setcmykcolor 200 250 50 50 rectfill\n"},
    {"an image in DeviceCMYK",
     "%!\n200 200 translate 100 100 scale 2 2 8 [2 0 0 2 0 0] "
     "<ff00400010ff20003000ff8000000000> false 4 colorimage\n"},
};

struct Drawn {
  std::string pixels;  // the page, as the device holds it
  pid_t parent = -1;   // the parent of the interpreter that drew it
};

Drawn draw(const char* document) {
  Drawn drawn;
  reset_recording();
  if (init_device("-sDEVICE=beos") != 0) return drawn;
  std::vector<pid_t> interpreters = interpreter_processes();
  if (interpreters.size() == 1u) drawn.parent = parent_of(interpreters[0]);
  Conversion run = convert("0 0 translate\n", document);
  const Recording& r = recording();
  if (run.end == 0 && r.snapshot != nullptr)
    drawn.pixels.assign(static_cast<const char*>(r.snapshot->Bits()),
                        (size_t)r.snapshot->BitsLength());
  adapter().exit();
  // The next drawing's interpreter is then the only one.
  if (!orvent_test::interpreters_end()) drawn.parent = -1;
  return drawn;
}

// The primed template is ready once it has forked a spare of its own; -1 if it is not within
// a few seconds.
pid_t ready_primed_template() {
  pid_t ready = -1;
  orvent_test::within_patience([&] {
    for (pid_t primed : primed_processes())
      for (pid_t spare : spare_processes())
        if (parent_of(spare) == primed) ready = primed;
    return ready > 0;
  });
  return ready;
}

class GsdllPrimedTemplateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(adapter().error, "");
    setenv("TMPDIR", fScratch.path().c_str(), 1);
    if (!workers_have_own_temporary_space())
      GTEST_SKIP() << "copies share a work directory here: a template has no primed template";
  }
  void TearDown() override {
    unsetenv("ORVENT_GS_TEMPLATES");
    unsetenv("TMPDIR");
  }
  // Two conversions, the second of which starts the primed template, and its start.
  pid_t StartPrimedTemplate() {
    for (int i = 0; i < 2; i++)
      if (draw(kSquare).pixels.empty()) return -1;
    return ready_primed_template();
  }
  orvent_test::TempDir fScratch;
};

TEST_F(GsdllPrimedTemplateTest, ItsCopiesDrawAsAFreshInterpreterDoes) {
  std::vector<std::string> fresh;
  setenv("ORVENT_GS_TEMPLATES", "0", 1);
  for (const Drawing& drawing : kDrawings) fresh.push_back(draw(drawing.document).pixels);
  unsetenv("ORVENT_GS_TEMPLATES");
  pid_t primed = StartPrimedTemplate();
  ASSERT_GT(primed, 0);
  for (size_t i = 0; i < std::size(kDrawings); i++) {
    SCOPED_TRACE(kDrawings[i].what);
    Drawn drawn = draw(kDrawings[i].document);
    EXPECT_EQ(drawn.parent, primed);
    ASSERT_FALSE(fresh[i].empty());
    EXPECT_TRUE(drawn.pixels == fresh[i]);
  }
  EXPECT_TRUE(orvent_test::interpreters_end());
  EXPECT_TRUE(orvent_test::no_files_left(fScratch.path()));
}

// Killed, it takes its copies with it (PR_SET_PDEATHSIG); the next conversion's copy is the
// template's own.
TEST_F(GsdllPrimedTemplateTest, OneThatIsLostLeavesTheTemplateToForkItsCopies) {
  pid_t primed = StartPrimedTemplate();
  ASSERT_GT(primed, 0);
  std::vector<pid_t> templates = template_processes();
  ASSERT_EQ(templates.size(), 1u);
  kill(primed, SIGKILL);
  for (int i = 0; i < 2; i++) {
    SCOPED_TRACE(i);
    Drawn drawn = draw(kSquare);
    EXPECT_FALSE(drawn.pixels.empty());
    EXPECT_EQ(drawn.parent, templates[0]);
  }
  EXPECT_TRUE(primed_processes().empty());
  EXPECT_TRUE(orvent_test::interpreters_end());
  EXPECT_TRUE(orvent_test::no_files_left(fScratch.path()));
}

}  // namespace
}  // namespace adapter_test
