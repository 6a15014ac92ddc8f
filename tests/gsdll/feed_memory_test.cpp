// The memory documents are fed through: one for a session, of two slots, which an interpreter
// may read but never write, and which keeps nothing of a document once it is forgotten.
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "gsdll/feed_memory.h"
#include "gsdll/protocol.h"

namespace {

TEST(FeedMemoryTest, IsOneSealedMemoryThatAnInterpreterCanReadButNotWrite) {
  gsdll::FeedMemory memory;
  ASSERT_TRUE(memory.Ready());
  int fd = memory.Descriptor();
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(memory.Ready());
  EXPECT_EQ(memory.Descriptor(), fd);
  struct stat status;
  ASSERT_EQ(fstat(fd, &status), 0);
  EXPECT_EQ((size_t)status.st_size, gsdll::kFeedLength);
  EXPECT_NE(ftruncate(fd, 0), 0);

  // What the adapter puts in a slot is what a reader of the descriptor sees there.
  memcpy(memory.Slot(1), "%!PS", 4);
  void* reader = mmap(nullptr, gsdll::kFeedLength, PROT_READ, MAP_SHARED, fd, 0);
  ASSERT_NE(reader, MAP_FAILED);
  EXPECT_EQ(memcmp(static_cast<char*>(reader) + gsdll::kMaxData, "%!PS", 4), 0);

  EXPECT_EQ(mmap(nullptr, gsdll::kFeedLength, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0), MAP_FAILED);
  EXPECT_EQ(write(fd, "x", 1), -1);

  // What a document wrote is gone for the next interpreter that maps the memory.
  memory.Used(1, 4);
  memory.Forget();
  EXPECT_EQ(memcmp(static_cast<char*>(reader) + gsdll::kMaxData, "\0\0\0\0", 4), 0);
  munmap(reader, gsdll::kFeedLength);
}

}  // namespace
