// BFile: open modes, errors as negative statuses, positioned transfers and sizes.
#include <sys/stat.h>

#include <string>

#include <gtest/gtest.h>

#include <File.h>

#include "support/test_support.h"

namespace {

using orvent_test::read_file;
using orvent_test::TempDir;
using orvent_test::write_file;

// Exercises BFile on real files in scratch directories, and on /dev/full where there is one. A
// table drives the open modes: each row opens one leaf in a new scratch directory, then checks the
// status, the descriptor and what the file holds. The other tests open a file and follow its
// position and size through reads, writes and seeks. Contents are mostly read back by path with
// read_file, apart from the BFile under test, so its own reading cannot hide a bad write.
struct OpenCase {
  const char* label;
  const char* leaf;  // inside a scratch directory that holds "old" (text "old") and "dir/"
  uint32 mode;
  status_t status;
  const char* content;  // what the file holds after the open, where it is there
};

// A null content skips the check, for rows that leave no file or name a directory, while ""
// demands an empty file. The refused B_FAIL_IF_EXISTS row still expects "old", so the failed open
// must not have changed the file.
const OpenCase kOpenCases[] = {
    {"read-only, existing", "old", B_READ_ONLY, B_OK, "old"},
    {"read-only, missing", "new", B_READ_ONLY, B_ENTRY_NOT_FOUND, nullptr},
    {"write, missing, no create", "new", B_WRITE_ONLY, B_ENTRY_NOT_FOUND, nullptr},
    {"create, missing", "new", B_READ_WRITE | B_CREATE_FILE, B_OK, ""},
    {"create, existing keeps it", "old", B_READ_WRITE | B_CREATE_FILE, B_OK, "old"},
    {"erase", "old", B_WRITE_ONLY | B_ERASE_FILE, B_OK, ""},
    {"fail if exists, existing", "old", B_WRITE_ONLY | B_CREATE_FILE | B_FAIL_IF_EXISTS,
     B_FILE_EXISTS, "old"},
    {"fail if exists, missing", "new", B_WRITE_ONLY | B_CREATE_FILE | B_FAIL_IF_EXISTS, B_OK, ""},
    {"a directory, reading", "dir", B_READ_ONLY, B_IS_A_DIRECTORY, nullptr},
    {"a directory, writing", "dir", B_READ_WRITE, B_IS_A_DIRECTORY, nullptr},
    {"below a missing directory", "missing/new", B_READ_WRITE | B_CREATE_FILE, B_ENTRY_NOT_FOUND,
     nullptr},
    {"below a plain file", "old/new", B_READ_WRITE | B_CREATE_FILE, B_NOT_A_DIRECTORY, nullptr},
};

// The directory is a member, so it is constructed before the constructor's body puts entries into
// it.
struct Scratch {
  TempDir dir;
  Scratch() {
    write_file(dir.file("old"), "old");
    mkdir(dir.file("dir").c_str(), 0755);
  }
};

// Makes a single Read and cuts the string to the count returned. An error and the end of the file
// both give "", so callers that care about the difference must check the status themselves.
std::string read_through(BFile& file, size_t size) {
  std::string out(size, '\0');
  ssize_t n = file.Read(out.data(), size);
  out.resize(n > 0 ? (size_t)n : 0);
  return out;
}

TEST(FileTest, OpenModesAsTheTableSays) {
  for (const OpenCase& entry : kOpenCases) {
    SCOPED_TRACE(entry.label);
    // Rows create and erase files, so each one starts from a new directory.
    Scratch scratch;
    std::string path = scratch.dir.file(entry.leaf);
    BFile file(path.c_str(), entry.mode);
    EXPECT_EQ(file.InitCheck(), entry.status);
    EXPECT_EQ(file.Descriptor() >= 0, entry.status == B_OK);
    if (entry.content != nullptr) {
      // The file is still open here, so this sees the effect of opening it, not of closing it.
      EXPECT_EQ(read_file(path), entry.content);
    }
  }
}

TEST(FileTest, UnopenedFileFailsEveryCall) {
  BFile file;
  EXPECT_EQ(file.InitCheck(), B_NO_INIT);
  char byte;
  off_t size;
  // These calls need only return something negative; which status it is stays open.
  EXPECT_LT(file.Read(&byte, 1), 0);
  EXPECT_LT(file.Write("x", 1), 0);
  EXPECT_LT(file.ReadAt(0, &byte, 1), 0);
  EXPECT_LT(file.WriteAt(0, "x", 1), 0);
  EXPECT_LT(file.Seek(0, SEEK_SET), 0);
  EXPECT_LT(file.Position(), 0);
  EXPECT_LT(file.SetSize(0), 0);
  EXPECT_LT(file.GetSize(&size), 0);
  EXPECT_EQ(file.SetTo(nullptr, B_READ_ONLY), B_BAD_VALUE);
}

TEST(FileTest, WritingAFileOpenedForReadingFails) {
  Scratch scratch;
  BFile file(scratch.dir.file("old").c_str(), B_READ_ONLY);
  ASSERT_EQ(file.InitCheck(), B_OK);
  EXPECT_LT(file.Write("new", 3), 0);
  EXPECT_LT(file.WriteAt(0, "new", 3), 0);
  EXPECT_LT(file.SetSize(0), 0);
  EXPECT_EQ(read_file(scratch.dir.file("old")), "old");
}

TEST(FileTest, ReadsAndWritesMoveThePosition) {
  Scratch scratch;
  BFile file(scratch.dir.file("f").c_str(), B_READ_WRITE | B_CREATE_FILE);
  ASSERT_EQ(file.InitCheck(), B_OK);
  EXPECT_EQ(file.Write("hello world", 11), 11);
  EXPECT_EQ(file.Position(), 11);
  // In the 11 bytes, five back from the end is 6, where "world" starts. Reading it leaves the
  // position at 11, and six back from there is 5.
  EXPECT_EQ(file.Seek(-5, SEEK_END), 6);
  EXPECT_EQ(read_through(file, 100), "world");
  EXPECT_EQ(file.Seek(-6, SEEK_CUR), 5);
  EXPECT_EQ(file.Seek(-1, SEEK_SET), B_BAD_VALUE);
  EXPECT_EQ(file.Seek(0, 9), B_BAD_VALUE);
  // Neither refused seek may have moved the position from 5.
  EXPECT_EQ(file.Position(), 5);
  EXPECT_EQ(file.Seek(2, SEEK_SET), 2);
  EXPECT_EQ(read_through(file, 3), "llo");
  EXPECT_EQ(read_through(file, 100), " world");
  EXPECT_EQ(read_through(file, 100), "");  // at the end
}

TEST(FileTest, PositionedTransfersLeaveThePosition) {
  Scratch scratch;
  BFile file(scratch.dir.file("f").c_str(), B_READ_WRITE | B_CREATE_FILE);
  ASSERT_EQ(file.Write("0123456789", 10), 10);
  ASSERT_EQ(file.Seek(3, SEEK_SET), 3);
  char buffer[4] = {};
  // Only three bytes remain from offset 7 in a file of ten, so the read comes back short.
  EXPECT_EQ(file.ReadAt(7, buffer, 4), 3);
  EXPECT_EQ(std::string(buffer, 3), "789");
  EXPECT_EQ(file.WriteAt(0, "AB", 2), 2);
  // Writing at 12 leaves a gap at offsets 10 and 11, which reads as zeros, and makes the file 13
  // bytes long.
  EXPECT_EQ(file.WriteAt(12, "Z", 1), 1);
  EXPECT_EQ(file.Position(), 3);
  EXPECT_EQ(file.ReadAt(-1, buffer, 1), B_BAD_VALUE);
  EXPECT_EQ(file.WriteAt(-1, "x", 1), B_BAD_VALUE);
  EXPECT_EQ(read_file(scratch.dir.file("f")), std::string("AB23456789\0\0Z", 13));
}

TEST(FileTest, SetSizeGrowsWithZerosAndShrinks) {
  Scratch scratch;
  std::string path = scratch.dir.file("f");
  BFile file(path.c_str(), B_READ_WRITE | B_CREATE_FILE);
  ASSERT_EQ(file.Write("abc", 3), 3);
  EXPECT_EQ(file.SetSize(6), B_OK);
  off_t size = -1;
  EXPECT_EQ(file.GetSize(&size), B_OK);
  EXPECT_EQ(size, 6);
  EXPECT_EQ(read_file(path), std::string("abc\0\0\0", 6));
  EXPECT_EQ(file.SetSize(1), B_OK);
  EXPECT_EQ(file.GetSize(&size), B_OK);
  EXPECT_EQ(size, 1);
  EXPECT_EQ(read_file(path), "a");
  // Resizing leaves the position where the write put it, even though 3 is now past the end of a
  // one-byte file.
  EXPECT_EQ(file.Position(), 3);
  EXPECT_EQ(file.SetSize(-1), B_BAD_VALUE);
}

TEST(FileTest, FullDeviceReportsDeviceFull) {
  BFile file("/dev/full", B_WRITE_ONLY);
  // The device refuses writes for lack of space, but not every system has it.
  if (file.InitCheck() != B_OK) GTEST_SKIP() << "no /dev/full here";
  EXPECT_EQ(file.Write("x", 1), B_DEVICE_FULL);
  EXPECT_EQ(file.WriteAt(0, "x", 1), B_DEVICE_FULL);
}

TEST(FileTest, AdoptsADescriptor) {
  Scratch scratch;
  BFile opened(scratch.dir.file("old").c_str(), B_READ_ONLY);
  ASSERT_EQ(opened.InitCheck(), B_OK);
  {
    BFile borrowed;
    EXPECT_EQ(borrowed.SetTo(opened.Descriptor(), false), B_OK);
    // Both objects use one descriptor and so share its file offset. This read leaves it at 3,
    // which is why the first file has to seek to 0 before reading again.
    EXPECT_EQ(read_through(borrowed, 10), "old");
  }
  // The borrowing file did not close it.
  EXPECT_EQ(opened.Seek(0, SEEK_SET), 0);
  EXPECT_EQ(read_through(opened, 10), "old");
  BFile invalid;
  EXPECT_EQ(invalid.SetTo(-1, true), B_BAD_VALUE);
}

}  // namespace
