// Which devices the library opens, probed one instance at a time.
#include <string>

#include <gtest/gtest.h>

#include "render/lib_cap.h"
#include "tests/render/fake_control.h"

namespace {

// Checks lib_cap's answer against the instances it starts and ends on the fake library. The result
// gains 1 for beos, 2 for both bealpha devices and 4 for both bealpht ones, so half a pair adds
// nothing: without bealpht4 it is 3, after five inits and four exits. A refused init has no
// instance to end.
TEST(LibCapTest, ProbesInOrderAndStopsAtTheFirstMissingDevice) {
  FakeControl fake;
  ASSERT_TRUE(fake.Load());
  struct Case {
    const char* devices;
    int result;
    int inits;
    int exits;
  };
  const Case cases[] = {
      {"beos,bealpha4,bealpha2,bealpht2,bealpht4", 7, 5, 5},
      {"beos", 1, 2, 1},
      {"", 0, 1, 0},
      {"bealpha4,bealpha2,bealpht2,bealpht4", 0, 1, 0},
      {"beos,bealpha4,bealpha2,bealpht4", 3, 4, 3},
      {"beos,bealpha4,bealpht2,bealpht4", 1, 3, 2},
      {"beos,bealpha4,bealpha2,bealpht2", 3, 5, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.devices);
    fake.reset();
    fake.configure(c.devices, nullptr, nullptr);
    EXPECT_EQ(lib_cap(), c.result);
    std::string log = fake.log();
    int inits = 0;
    // Searched by its beginning, as the rest of the line varies with the device, while Count
    // matches whole lines.
    for (size_t at = 0; (at = log.find("init gs", at)) != std::string::npos; at++) inits++;
    EXPECT_EQ(inits, c.inits);
    EXPECT_EQ(fake.Count("exit"), c.exits);
  }
  fake.reset();
  lib_cap();
  EXPECT_NE(std::string(fake.log()).find("init gs -sDEVICE=beos -dDEVICEXRESOLUTION=72      "
                                         "-dDEVICEYRESOLUTION=72      -dNOPAUSE -dSAFER -q\n"),
            std::string::npos);
}

}  // namespace
