// BMallocIO (grows as it is written) and BMemoryIO (over a caller's block that never grows).
#include <stdint.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <DataIO.h>

#include "support/test_support.h"

namespace {

using orvent_test::contents;

struct SeekCase {
  const char* label;
  off_t offset;
  uint32 mode;
  off_t expected;  // the new position, or the status of a refused seek
};

// From position 4 of a 10-byte stream. A refused seek leaves the position where it was.
const SeekCase kSeekCases[] = {
    {"set", 3, SEEK_SET, 3},
    {"set beyond the end", 20, SEEK_SET, 20},
    {"set before the start", -1, SEEK_SET, B_BAD_VALUE},
    {"forward", 2, SEEK_CUR, 6},
    {"back to the start", -4, SEEK_CUR, 0},
    {"back before the start", -5, SEEK_CUR, B_BAD_VALUE},
    {"current overflowing", INT64_MAX, SEEK_CUR, B_BAD_VALUE},
    {"end", 0, SEEK_END, 10},
    {"before the end", -3, SEEK_END, 7},
    {"before the start from the end", -11, SEEK_END, B_BAD_VALUE},
    {"end overflowing", INT64_MAX, SEEK_END, B_BAD_VALUE},
    {"unknown mode", 0, 7, B_BAD_VALUE},
};

const char kTenBytes[] = "0123456789";

std::string read_all(BPositionIO& stream) {
  std::string out;
  char buffer[7];
  stream.Seek(0, SEEK_SET);
  ssize_t n;
  while ((n = stream.Read(buffer, sizeof(buffer))) > 0) out.append(buffer, (size_t)n);
  return out;
}

void check_seeks(BPositionIO& stream) {
  for (const SeekCase& entry : kSeekCases) {
    SCOPED_TRACE(entry.label);
    ASSERT_EQ(stream.Seek(4, SEEK_SET), 4);
    EXPECT_EQ(stream.Seek(entry.offset, entry.mode), entry.expected);
    EXPECT_EQ(stream.Position(), entry.expected >= 0 ? entry.expected : 4);
  }
}

// Reads and writes at an offset leave Read's position alone; negative offsets are refused.
void check_positioned_transfers(BPositionIO& stream) {
  stream.Seek(2, SEEK_SET);
  char buffer[4] = {};
  EXPECT_EQ(stream.ReadAt(6, buffer, 3), 3);
  EXPECT_EQ(std::string(buffer, 3), "678");
  EXPECT_EQ(stream.WriteAt(0, "AB", 2), 2);
  EXPECT_EQ(stream.Position(), 2);
  EXPECT_EQ(stream.ReadAt(-1, buffer, 1), B_BAD_VALUE);
  EXPECT_EQ(stream.WriteAt(-1, "x", 1), B_BAD_VALUE);
  EXPECT_EQ(stream.Position(), 2);
  EXPECT_EQ(stream.Read(buffer, 2), 2);
  EXPECT_EQ(std::string(buffer, 2), "23");
  EXPECT_EQ(read_all(stream), "AB23456789");
}

// Reads at the end give 0 and leave the position, also far beyond the end.
void check_reads_at_the_end(BPositionIO& stream) {
  char buffer[16];
  stream.Seek(7, SEEK_SET);
  EXPECT_EQ(stream.Read(buffer, sizeof(buffer)), 3);
  EXPECT_EQ(stream.Position(), 10);
  EXPECT_EQ(stream.Read(buffer, sizeof(buffer)), 0);
  EXPECT_EQ(stream.Position(), 10);
  stream.Seek(100, SEEK_SET);
  EXPECT_EQ(stream.Read(buffer, sizeof(buffer)), 0);
  EXPECT_EQ(stream.Position(), 100);
  EXPECT_EQ(stream.ReadAt(10, buffer, 1), 0);
  EXPECT_EQ(stream.ReadAt(INT64_MAX, buffer, 1), 0);
}

std::unique_ptr<BMallocIO> malloc_stream(const std::string& bytes) {
  auto stream = std::make_unique<BMallocIO>();
  stream->Write(bytes.data(), bytes.size());
  return stream;
}

TEST(MallocIOTest, WritesThenReadsBack) {
  BMallocIO stream;
  EXPECT_EQ(stream.Write("hello", 5), 5);
  EXPECT_EQ(stream.Position(), 5);
  EXPECT_EQ(stream.Write(" world", 6), 6);
  EXPECT_EQ(stream.Seek(0, SEEK_SET), 0);
  char buffer[32] = {};
  EXPECT_EQ(stream.Read(buffer, sizeof(buffer)), 11);
  EXPECT_STREQ(buffer, "hello world");
  EXPECT_EQ(stream.Position(), 11);
  off_t size = -1;
  EXPECT_EQ(stream.GetSize(&size), B_OK);
  EXPECT_EQ(size, 11);
}

TEST(MallocIOTest, SeeksAsTheTableSays) { check_seeks(*malloc_stream(kTenBytes)); }

TEST(MallocIOTest, PositionedTransfersLeaveThePosition) {
  check_positioned_transfers(*malloc_stream(kTenBytes));
}

TEST(MallocIOTest, ReadsAtAndPastTheEnd) { check_reads_at_the_end(*malloc_stream(kTenBytes)); }

TEST(MallocIOTest, WritesPastTheEndZeroFillTheGap) {
  BMallocIO stream;
  stream.Write("ab", 2);
  EXPECT_EQ(stream.WriteAt(6, "cd", 2), 2);
  EXPECT_EQ(contents(stream), std::string("ab\0\0\0\0cd", 8));
  stream.Seek(10, SEEK_SET);
  EXPECT_EQ(stream.Write("e", 1), 1);
  EXPECT_EQ(contents(stream), std::string("ab\0\0\0\0cd\0\0e", 11));
}

// Shrinking keeps the memory; what stood there must not come back.
TEST(MallocIOTest, ShrunkBytesDoNotReturn) {
  BMallocIO stream;
  stream.Write("abcdefgh", 8);
  ASSERT_EQ(stream.SetSize(2), B_OK);
  EXPECT_EQ(contents(stream), "ab");
  EXPECT_EQ(stream.WriteAt(5, "X", 1), 1);
  EXPECT_EQ(contents(stream), std::string("ab\0\0\0X", 6));
  ASSERT_EQ(stream.SetSize(1), B_OK);
  ASSERT_EQ(stream.SetSize(4), B_OK);
  EXPECT_EQ(contents(stream), std::string("a\0\0\0", 4));
}

TEST(MallocIOTest, SetSizeGrowsWithZerosAndShrinks) {
  BMallocIO stream;
  stream.Write("xyz", 3);
  EXPECT_EQ(stream.SetSize(6), B_OK);
  EXPECT_EQ(contents(stream), std::string("xyz\0\0\0", 6));
  EXPECT_EQ(stream.Position(), 3);  // the size does not move the position
  EXPECT_EQ(stream.SetSize(1), B_OK);
  EXPECT_EQ(contents(stream), "x");
  EXPECT_EQ(stream.SetSize(0), B_OK);
  EXPECT_EQ(stream.BufferLength(), 0u);
  EXPECT_EQ(stream.SetSize(-1), B_BAD_VALUE);
  EXPECT_EQ(stream.Write("q", 1), 1);  // at position 3, past the empty stream's end
  EXPECT_EQ(contents(stream), std::string("\0\0\0q", 4));
}

// Many small writes through every block size give back exactly what was written.
TEST(MallocIOTest, GrowsThroughEveryBlockSize) {
  std::string expected;
  for (int i = 0; i < 30000; i++) expected.push_back((char)(i * 131 % 251));
  for (size_t blockSize : {0u, 1u, 3u, 256u, 4096u, 100000u}) {
    SCOPED_TRACE(blockSize);
    BMallocIO stream;
    stream.SetBlockSize(blockSize);
    for (size_t at = 0; at < expected.size(); at += 7)
      ASSERT_GT(stream.Write(expected.data() + at, std::min<size_t>(7, expected.size() - at)), 0);
    EXPECT_EQ(contents(stream), expected);
  }
}

TEST(MallocIOTest, ZeroLengthTransfersDoNothing) {
  BMallocIO stream;
  EXPECT_EQ(stream.WriteAt(50, "x", 0), 0);
  EXPECT_EQ(stream.BufferLength(), 0u);
  char byte;
  EXPECT_EQ(stream.Read(&byte, 0), 0);
}

// A writable block of ten bytes holding "0123456789".
struct MemoryBlock {
  char bytes[10];
  BMemoryIO stream{static_cast<void*>(bytes), sizeof(bytes)};
  MemoryBlock() { memcpy(bytes, kTenBytes, sizeof(bytes)); }
};

TEST(MemoryIOTest, SeeksAsTheTableSays) {
  MemoryBlock block;
  check_seeks(block.stream);
}

TEST(MemoryIOTest, PositionedTransfersLeaveThePosition) {
  MemoryBlock block;
  check_positioned_transfers(block.stream);
  EXPECT_EQ(std::string(block.bytes, 10), "AB23456789");
}

TEST(MemoryIOTest, ReadsAtAndPastTheEnd) {
  MemoryBlock block;
  check_reads_at_the_end(block.stream);
}

TEST(MemoryIOTest, NeverWritesBeyondItsBlock) {
  char bytes[12];
  memset(bytes, '#', sizeof(bytes));
  BMemoryIO stream(static_cast<void*>(bytes + 1), 10);
  EXPECT_EQ(stream.WriteAt(8, "wxyz", 4), 2);
  EXPECT_LE(stream.WriteAt(10, "w", 1), 0);
  EXPECT_LE(stream.WriteAt(1000, "w", 1), 0);
  EXPECT_EQ(bytes[0], '#');
  EXPECT_EQ(bytes[11], '#');
  EXPECT_EQ(std::string(bytes + 9, 2), "wx");
  EXPECT_EQ(stream.SetSize(11), B_BAD_VALUE);
  off_t size = -1;
  EXPECT_EQ(stream.GetSize(&size), B_OK);
  EXPECT_EQ(size, 10);
}

// Within its block the stream can shrink and grow again; bytes it grows over, or skips when
// written past its end, read as zero, not as what stood there before.
TEST(MemoryIOTest, GrowingAndGapsZeroFill) {
  MemoryBlock block;
  ASSERT_EQ(block.stream.SetSize(3), B_OK);
  EXPECT_EQ(read_all(block.stream), "012");
  ASSERT_EQ(block.stream.SetSize(5), B_OK);
  EXPECT_EQ(read_all(block.stream), std::string("012\0\0", 5));
  ASSERT_EQ(block.stream.SetSize(2), B_OK);
  EXPECT_EQ(block.stream.WriteAt(6, "Z", 1), 1);
  EXPECT_EQ(read_all(block.stream), std::string("01\0\0\0\0Z", 7));
  EXPECT_EQ(block.stream.WriteAt(9, "Q", 0), 0);  // writes nothing, so it cannot grow
  EXPECT_EQ(read_all(block.stream), std::string("01\0\0\0\0Z", 7));
  EXPECT_EQ(block.stream.SetSize(-1), B_BAD_VALUE);
}

TEST(MemoryIOTest, ReadOnlyBlockRefusesChanges) {
  const char bytes[] = "fixed";
  BMemoryIO stream(static_cast<const void*>(bytes), 5);
  EXPECT_EQ(stream.Write("x", 1), B_NOT_ALLOWED);
  EXPECT_EQ(stream.WriteAt(0, "x", 1), B_NOT_ALLOWED);
  EXPECT_EQ(stream.SetSize(2), B_NOT_ALLOWED);
  EXPECT_EQ(stream.Position(), 0);
  EXPECT_EQ(read_all(stream), "fixed");
}

}  // namespace
