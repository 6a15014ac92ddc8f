// The limits read from the environment: a usable value holds, and one that is not is said
// once per limit and process, however many threads ask at once.
#include <stdlib.h>

#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "gsdll/limits.h"

namespace {

TEST(LimitsTest, AUsableValueHoldsAndNoneGivesTheDefault) {
  setenv("ORVENT_GS_TIME_LIMIT", "2.5", 1);
  EXPECT_EQ(gsdll::limit_value(gsdll::kTimeLimit), 2.5);
  unsetenv("ORVENT_GS_TIME_LIMIT");
  EXPECT_EQ(gsdll::limit_value(gsdll::kTimeLimit), 60);
  setenv("ORVENT_GS_TIME_LIMIT", "", 1);
  EXPECT_EQ(gsdll::limit_value(gsdll::kTimeLimit), 60);
  unsetenv("ORVENT_GS_TIME_LIMIT");
}

TEST(LimitsTest, ABadValueIsSaidOnceAmongThreadsAndTheDefaultHolds) {
  constexpr int kThreads = 16;
  setenv("ORVENT_GS_MEMORY_LIMIT", "lots", 1);
  std::vector<double> values(kThreads);
  testing::internal::CaptureStderr();
  {
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; i++)
      threads.emplace_back([&values, i] { values[i] = gsdll::limit_value(gsdll::kMemoryLimit); });
    for (std::thread& thread : threads) thread.join();
  }
  EXPECT_EQ(gsdll::limit_value(gsdll::kMemoryLimit), 2048);
  // Another limit's bad value is its own warning.
  setenv("ORVENT_MAX_PIXELS", "-1", 1);
  EXPECT_FALSE(gsdll::within_picture_limit(20000, 20000));
  EXPECT_TRUE(gsdll::within_picture_limit(10000, 10000));
  std::string said = testing::internal::GetCapturedStderr();
  unsetenv("ORVENT_GS_MEMORY_LIMIT");
  unsetenv("ORVENT_MAX_PIXELS");
  for (double value : values) EXPECT_EQ(value, 2048);
  EXPECT_EQ(said,
            "Orvent: ORVENT_GS_MEMORY_LIMIT=lots is not a positive number of MiB; the limit stays "
            "2048\n"
            "Orvent: ORVENT_MAX_PIXELS=-1 is not a positive number of pixels; the limit stays "
            "1e+08\n");
}

}  // namespace
