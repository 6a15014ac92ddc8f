// The memory documents are fed through: one for the process, of two slots, which an
// interpreter may read but never write.
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "gsdll/feed_memory.h"
#include "gsdll/protocol.h"

namespace {

TEST(FeedMemoryTest, IsOneSealedMemoryThatAnInterpreterCanReadButNotWrite) {
  int fd = gsdll::feed_memory_descriptor();
  ASSERT_GE(fd, 0);
  EXPECT_EQ(gsdll::feed_memory_descriptor(), fd);
  struct stat status;
  ASSERT_EQ(fstat(fd, &status), 0);
  EXPECT_EQ((size_t)status.st_size, gsdll::kFeedLength);
  EXPECT_NE(ftruncate(fd, 0), 0);

  // What the adapter puts in a slot is what a reader of the descriptor sees there.
  memcpy(gsdll::feed_slot(1), "%!PS", 4);
  void* reader = mmap(nullptr, gsdll::kFeedLength, PROT_READ, MAP_SHARED, fd, 0);
  ASSERT_NE(reader, MAP_FAILED);
  EXPECT_EQ(memcmp(static_cast<char*>(reader) + gsdll::kMaxData, "%!PS", 4), 0);
  munmap(reader, gsdll::kFeedLength);

  EXPECT_EQ(mmap(nullptr, gsdll::kFeedLength, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0), MAP_FAILED);
  EXPECT_EQ(write(fd, "x", 1), -1);
}

}  // namespace
