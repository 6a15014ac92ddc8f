// Loading the library: once, from the common library directory, and a failure for good.
// Each case runs in a child process, since the binding settles its answer once per process.
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "render/gs_binding.h"
#include "support/test_support.h"
#include "tests/render/fake_control.h"

namespace {

using orvent_test::TempDir;
using orvent_test::write_file;

// Points ORVENT_LIB_DIR at a directory in a child process, calls init_lib there and checks its
// answer, libgs_image and what the s_gsdll wrappers return. The variable has to be set before the
// first init_lib, because that answer holds for the rest of the process. A failed gtest
// expectation in the child would not reach the parent, so this macro prints the condition's text
// and leaves with status 1. A body that gets to its end leaves with 0, the one status EXPECT_EXIT
// accepts here.
#define CHILD_CHECK(condition)                                  \
  do {                                                          \
    if (!(condition)) {                                         \
      fprintf(stderr, "check failed: %s\n", #condition);        \
      _exit(1);                                                 \
    }                                                           \
  } while (0)

// The variable must be set, since a string cannot be built from a null pointer.
std::string env(const char* name) { return getenv(name); }

// A callback to hand to s_gsdll_init: it answers 0 to every message and leaves the buffer
// untouched.
int answer_nothing(int, char*, unsigned long) { return 0; }

// Load finds the controls with RTLD_NOLOAD, so they belong to the copy init_lib loaded, the one
// the wrappers call. The reset comes before the first wrapper call because the log is compared
// whole at the end. The refused draw shows that a result other than 0 comes back too, and its
// logged "draw 1 2 3 4" is the second rectangle passed, not the first.
TEST(GsBindingTest, LibraryIsLoadedOnceWithItsEntryPoints) {
  EXPECT_EXIT(
      {
        setenv("ORVENT_LIB_DIR", env("ORVENT_FAKE_GSDLL_DIR").c_str(), 1);
        CHILD_CHECK(libgs_image == 0);
        CHILD_CHECK(init_lib() == 0);
        image_id first = libgs_image;
        CHILD_CHECK(first > 0);
        CHILD_CHECK(init_lib() == 0);
        CHILD_CHECK(libgs_image == first);
        FakeControl fake;
        CHILD_CHECK(fake.Load());
        fake.reset();
        // Each wrapper reaches its own entry point, hands the arguments over and the result
        // back; the fake logs every call but revision's.
        const char* product = nullptr;
        CHILD_CHECK(s_gsdll_revision(&product, nullptr, nullptr, nullptr) == 0);
        CHILD_CHECK(std::string(product) == "Fake Ghostscript");
        char device[] = "-sDEVICE=beos";
        char* argv[2];
        argv[0] = device;
        argv[1] = nullptr;
        CHILD_CHECK(s_gsdll_init(answer_nothing, nullptr, 1, argv) == 0);
        CHILD_CHECK(s_gsdll_execute_begin() == 0);
        CHILD_CHECK(s_gsdll_execute_cont("abc", 3) == 0);
        CHILD_CHECK(fake.Fed() == "abc");
        CHILD_CHECK(s_gsdll_execute_end() == 0);
        CHILD_CHECK(s_gsdll_lock_device(nullptr, 1) == 0);
        // The fake refuses to draw a device that is not its own, after logging the call.
        CHILD_CHECK(s_gsdll_draw(nullptr, nullptr, BRect(0, 0, 1, 1), BRect(1, 2, 3, 4)) == -1);
        CHILD_CHECK(s_gsdll_exit() == 0);
        CHILD_CHECK(std::string(fake.log()) ==
                    "init -sDEVICE=beos\nbegin\ncont 3\nend\nlock 1\ndraw 1 2 3 4\nexit\n");
        _exit(0);
      },
      testing::ExitedWithCode(0), "");
}

// The copy must come after the first init_lib, which has to find the directory empty. Afterwards
// the same negative libgs_image must remain, and dlopen with RTLD_NOLOAD gives null only if the
// new file was not loaded, so the second call did not try again.
TEST(GsBindingTest, FailureIsRememberedEvenOnceTheFileAppears) {
  // Made outside the child's block, since _exit runs no destructors there and the parent's object
  // is left to clean up.
  TempDir dir;
  EXPECT_EXIT(
      {
        setenv("ORVENT_LIB_DIR", dir.path().c_str(), 1);
        CHILD_CHECK(init_lib() == -1);
        CHILD_CHECK(libgs_image < 0);
        image_id failure = libgs_image;
        std::filesystem::copy_file(env("ORVENT_FAKE_GSDLL_DIR") + "/libgs.so", dir.file("libgs.so"));
        CHILD_CHECK(init_lib() == -1);
        CHILD_CHECK(libgs_image == failure);
        CHILD_CHECK(dlopen(dir.file("libgs.so").c_str(), RTLD_NOW | RTLD_NOLOAD) == nullptr);
        _exit(0);
      },
      testing::ExitedWithCode(0), "");
}

// The file has the right name but holds plain text, so it is the loading that fails and not the
// search for the file.
TEST(GsBindingTest, FileThatIsNoLibraryIsNotAvailable) {
  TempDir dir;
  write_file(dir.file("libgs.so"), "not a library\n");
  EXPECT_EXIT(
      {
        setenv("ORVENT_LIB_DIR", dir.path().c_str(), 1);
        CHILD_CHECK(init_lib() == -1);
        CHILD_CHECK(init_lib() == -1);
        _exit(0);
      },
      testing::ExitedWithCode(0), "");
}

// The partial library defines just gsdll_init and gsdll_exit, and init_lib still answers 0. Those
// two wrappers pass on the library's 0, while the other six have nothing to call and answer -1.
// Null arguments will do, as the library's functions ignore theirs.
TEST(GsBindingTest, MissingEntryPointsAnswerMinusOneInsteadOfCrashing) {
  EXPECT_EXIT(
      {
        setenv("ORVENT_LIB_DIR", env("ORVENT_PARTIAL_GSDLL_DIR").c_str(), 1);
        CHILD_CHECK(init_lib() == 0);
        char* argv[] = {nullptr};
        CHILD_CHECK(s_gsdll_init(nullptr, nullptr, 0, argv) == 0);
        CHILD_CHECK(s_gsdll_execute_begin() == -1);
        CHILD_CHECK(s_gsdll_execute_cont("x", 1) == -1);
        CHILD_CHECK(s_gsdll_execute_end() == -1);
        CHILD_CHECK(s_gsdll_lock_device(nullptr, 1) == -1);
        CHILD_CHECK(s_gsdll_draw(nullptr, nullptr, BRect(), BRect()) == -1);
        CHILD_CHECK(s_gsdll_revision(nullptr, nullptr, nullptr, nullptr) == -1);
        CHILD_CHECK(s_gsdll_exit() == 0);
        _exit(0);
      },
      testing::ExitedWithCode(0), "");
}

TEST(GsBindingTest, ThreadsAskingAtOnceShareOneLoad) {
  EXPECT_EXIT(
      {
        setenv("ORVENT_LIB_DIR", env("ORVENT_FAKE_GSDLL_DIR").c_str(), 1);
        std::atomic<int> failures{0};
        std::vector<std::thread> threads;
        for (int i = 0; i < 8; i++)
          threads.emplace_back([&] {
            // Failures are only counted here, in an atomic because the threads run at once, and
            // are checked after the joins.
            if (init_lib() != 0) failures++;
          });
        for (std::thread& thread : threads) thread.join();
        CHILD_CHECK(failures == 0);
        // One load in all: the next image loaded gets the id right after the library's.
        image_id next = load_add_on((env("ORVENT_FAKE_GSDLL_DIR") + "/libgs.so").c_str());
        CHILD_CHECK(next == libgs_image + 1);
        _exit(0);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
