// Starting and ending the adapter's interpreter: the five devices and what else is refused,
// what the callback hears during init and exit, the revision, and the device lock.
#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "adapter_harness.h"

namespace adapter_test {
namespace {

// There is no teardown: a test that starts an instance ends it itself, since a second one is
// refused while the first runs.
class GsdllDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(adapter().error, "");
    reset_recording();
  }
};

constexpr unsigned long kLetterSize = 612ul | (792ul << 16);

TEST_F(GsdllDeviceTest, EachOfTheFiveDevicesOpensAndReportsItsSizeAndHandle) {
  for (const char* device : {"-sDEVICE=beos", "-sDEVICE=bealpha4", "-sDEVICE=bealpha2",
                             "-sDEVICE=bealpht4", "-sDEVICE=bealpht2"})
    for (int resolution : {96, 72}) {
      SCOPED_TRACE(std::string(device) + " at " + std::to_string(resolution));
      reset_recording();
      ASSERT_EQ(init_device(device, resolution), 0);
      const Recording& r = recording();
      // One unit of user space is one pixel, on a letter page, whatever the resolution says.
      EXPECT_GE(r.Count(GSDLL_SIZE, kLetterSize), 1);
      // Equal counts mean that no other size was reported at any time during init.
      EXPECT_EQ(r.Count(GSDLL_SIZE), r.Count(GSDLL_SIZE, kLetterSize));
      ASSERT_NE(r.device, nullptr);
      EXPECT_GE(r.Count(GSDLL_DEVICE, 1), 1);
      EXPECT_EQ(r.Count(GSDLL_PAGE), 0);
      // Counted before exit, so that the checks after it see only what exit adds: one closing and
      // no opening.
      int openings = r.Count(GSDLL_DEVICE, 1);
      int closings = r.Count(GSDLL_DEVICE, 0);
      EXPECT_EQ(adapter().exit(), 0);
      EXPECT_EQ(recording().Count(GSDLL_DEVICE, 0), closings + 1);
      EXPECT_EQ(recording().Count(GSDLL_DEVICE, 1), openings);
    }
}

TEST_F(GsdllDeviceTest, OtherDevicesAreRefusedAndLeaveNoInstance) {
  // Near misses of the accepted names (a suffix, capitals, another digit, nothing at all), a
  // device of another kind, and an argument that names no device.
  const char* refused[] = {"-sDEVICE=display", "-sDEVICE=beos2", "-sDEVICE=", "-sDEVICE=BEOS",
                           "-sDEVICE=bealpha8", "-dNOPAUSE"};
  for (const char* device : refused) {
    SCOPED_TRACE(device);
    reset_recording();
    EXPECT_NE(init_device(device), 0);
    // The refusal comes before the callback hears anything.
    EXPECT_EQ(recording().events.size(), 0u);
    // No instance is left: ending one is refused, and the next start works.
    EXPECT_NE(adapter().exit(), 0);
  }
  ASSERT_EQ(init_device("-sDEVICE=beos"), 0);
  EXPECT_EQ(adapter().exit(), 0);
}

TEST_F(GsdllDeviceTest, MalformedArgumentsAreRefused) {
  EXPECT_NE(adapter().init(recording_callback, nullptr, 0, nullptr), 0);
  // The count claims one argument where the vector holds only its terminator.
  char* none[] = {nullptr};
  EXPECT_NE(adapter().init(recording_callback, nullptr, 1, none), 0);
  SystemArguments arguments("-sDEVICE=beos");
  EXPECT_NE(adapter().init(nullptr, nullptr, arguments.argc(), arguments.argv()), 0);
  // None of the three attempts may have left an instance behind.
  EXPECT_NE(adapter().exit(), 0);
}

TEST_F(GsdllDeviceTest, OnlyOneInstanceAtATime) {
  ASSERT_EQ(init_device("-sDEVICE=beos"), 0);
  // The refused second start must leave the first instance running: the first exit below succeeds,
  // and the next finds nothing to end.
  EXPECT_NE(init_device("-sDEVICE=bealpha4"), 0);
  EXPECT_EQ(adapter().exit(), 0);
  EXPECT_NE(adapter().exit(), 0);
}

TEST_F(GsdllDeviceTest, RevisionComesFromGhostscript) {
  const char* product = nullptr;
  const char* copyright = nullptr;
  long revision = 0, date = 0;
  ASSERT_EQ(adapter().revision(&product, &copyright, &revision, &date), 0);
  ASSERT_NE(product, nullptr);
  EXPECT_NE(std::string(product).find("Ghostscript"), std::string::npos);
  ASSERT_NE(copyright, nullptr);
  EXPECT_GE(revision, 10000);
  EXPECT_GT(date, 20000000);
  // Each output pointer may be null, even all four together.
  EXPECT_EQ(adapter().revision(nullptr, nullptr, nullptr, nullptr), 0);
}

TEST_F(GsdllDeviceTest, LockIsRealAndOnlyForTheDevice) {
  ASSERT_EQ(init_device("-sDEVICE=beos"), 0);
  char* device = recording().device;
  ASSERT_NE(device, nullptr);
  char other = 0;
  // The address of an unrelated variable is refused just as null is, and so is a lock argument
  // other than 0 or 1.
  EXPECT_NE(adapter().lock(&other, 1), 0);
  EXPECT_NE(adapter().lock(nullptr, 1), 0);
  EXPECT_NE(adapter().lock(device, 2), 0);
  // Unlocking a lock this thread does not hold is refused.
  EXPECT_NE(adapter().lock(device, 0), 0);

  ASSERT_EQ(adapter().lock(device, 1), 0);
  // Atomic because this thread reads it while the other may be writing it.
  std::atomic<bool> taken{false};
  std::thread other_thread([&] {
    adapter().lock(device, 1);
    taken = true;
    adapter().lock(device, 0);
  });
  // Gives the other thread time to reach its lock call; without the pause, `taken` could be false
  // merely because that thread had not started.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(taken) << "another thread took the lock while this one held it";
  EXPECT_EQ(adapter().lock(device, 0), 0);
  // Joined before `taken` is read again and before exit, because the thread uses the device until
  // it has unlocked it.
  other_thread.join();
  EXPECT_TRUE(taken);
  EXPECT_EQ(adapter().exit(), 0);
}

}  // namespace
}  // namespace adapter_test
