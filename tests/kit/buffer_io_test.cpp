// BBufferIO over a memory stream and over a file: what it buffers, what it hands on, and
// that what is read back through it is what was written, however the calls are mixed.
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <BufferIO.h>
#include <File.h>

#include "backing_stream.h"
#include "support/test_support.h"

namespace {

using kit_test::BackingKind;
using kit_test::BackingStream;

constexpr size_t kBufferSize = 16;

struct TransferCase {
  const char* label;
  std::vector<size_t> writes;  // sizes of consecutive writes from the start
  std::vector<size_t> reads;   // sizes of consecutive reads from the start
};

// Sizes below, at and above the buffer's 16 bytes, in every order.
const TransferCase kTransferCases[] = {
    {"small writes, one large read", {3, 5, 1, 7, 2}, {100}},
    {"one large write, small reads", {50}, {1, 2, 3, 15, 16, 17, 1}},
    {"small then large writes", {3, 20, 1, 16, 15, 40, 2}, {16, 5, 60, 1, 30}},
    {"large then small writes", {33, 1, 1, 14, 16}, {4, 4, 40, 20}},
    {"writes filling the buffer exactly", {16, 16, 8, 8}, {8, 8, 16, 16}},
    {"writes one short of the buffer", {15, 15, 15}, {15, 15, 15}},
    {"writes crossing the buffer's end", {10, 10, 10, 10}, {7, 33}},
};

std::string pattern(size_t length, size_t seed) {
  std::string bytes;
  for (size_t i = 0; i < length; i++) bytes.push_back((char)('a' + (i * 7 + seed) % 26));
  return bytes;
}

// Keeps reading until the end, in pieces of the given sizes (the last size repeats).
std::string read_in_pieces(BBufferIO& buffer, const std::vector<size_t>& sizes) {
  std::string out;
  for (size_t i = 0;; i++) {
    size_t size = sizes[std::min(i, sizes.size() - 1)];
    std::string piece(size, '\0');
    ssize_t n = buffer.Read(piece.data(), size);
    if (n <= 0) break;
    out.append(piece.data(), (size_t)n);
  }
  return out;
}

class BufferIOTest : public testing::TestWithParam<BackingKind> {
 protected:
  void SetUp() override { fBacking = kit_test::make_backing(GetParam()); }
  std::unique_ptr<BBufferIO> Wrap(size_t size = kBufferSize) {
    return std::make_unique<BBufferIO>(fBacking->Stream(), size, false);
  }
  std::unique_ptr<BackingStream> fBacking;
};

TEST_P(BufferIOTest, EveryMixOfSizesReadsBackWhatWasWritten) {
  for (const TransferCase& entry : kTransferCases) {
    SCOPED_TRACE(entry.label);
    SetUp();
    auto buffer = Wrap();
    std::string expected;
    for (size_t size : entry.writes) {
      std::string piece = pattern(size, expected.size());
      ASSERT_EQ(buffer->Write(piece.data(), size), (ssize_t)size);
      expected += piece;
    }
    EXPECT_EQ(buffer->Position(), (off_t)expected.size());
    ASSERT_EQ(buffer->Seek(0, SEEK_SET), 0);
    EXPECT_EQ(read_in_pieces(*buffer, entry.reads), expected);
    EXPECT_EQ(buffer->Flush(), B_OK);
    EXPECT_EQ(fBacking->Bytes(), expected);
  }
}

// The reason for the wrapper: small writes reach the stream only as a whole buffer.
TEST_P(BufferIOTest, SmallWritesWaitForFlush) {
  auto buffer = Wrap();
  ASSERT_EQ(buffer->Write("abc", 3), 3);
  ASSERT_EQ(buffer->Write("de", 2), 2);
  EXPECT_EQ(fBacking->Bytes(), "");
  EXPECT_EQ(buffer->Flush(), B_OK);
  EXPECT_EQ(fBacking->Bytes(), "abcde");
  EXPECT_EQ(buffer->Flush(), B_OK);
  EXPECT_EQ(fBacking->Bytes(), "abcde");
}

TEST_P(BufferIOTest, SeeksBackAndForthOverBufferedData) {
  auto buffer = Wrap();
  buffer->Write("0123456789", 10);
  EXPECT_EQ(buffer->Seek(3, SEEK_SET), 3);
  buffer->Write("ab", 2);
  EXPECT_EQ(buffer->Seek(0, SEEK_END), 10);
  buffer->Write("Z", 1);
  EXPECT_EQ(buffer->Seek(-4, SEEK_CUR), 7);
  buffer->Write("yy", 2);
  EXPECT_EQ(buffer->Seek(-1, SEEK_SET), B_BAD_VALUE);
  EXPECT_EQ(buffer->Seek(-100, SEEK_END), B_BAD_VALUE);
  EXPECT_EQ(buffer->Seek(INT64_MAX, SEEK_CUR), B_BAD_VALUE);
  EXPECT_EQ(buffer->Position(), 9);
  EXPECT_EQ(buffer->Seek(0, SEEK_SET), 0);
  EXPECT_EQ(read_in_pieces(*buffer, {4}), "012ab56yy9Z");
}

TEST_P(BufferIOTest, SeekToEndCountsUnflushedData) {
  auto buffer = Wrap();
  buffer->Write("0123456789", 10);
  EXPECT_EQ(buffer->Seek(0, SEEK_END), 10);
  off_t size = -1;
  EXPECT_EQ(buffer->GetSize(&size), B_OK);
  EXPECT_EQ(size, 10);
  // Buffered bytes past a gap behind the end count too.
  EXPECT_EQ(buffer->Seek(20, SEEK_SET), 20);
  buffer->Write("xyz", 3);
  EXPECT_EQ(buffer->Seek(0, SEEK_END), 23);
  EXPECT_EQ(buffer->Flush(), B_OK);
  EXPECT_EQ(fBacking->Bytes(), std::string("0123456789") + std::string(10, '\0') + "xyz");
}

TEST_P(BufferIOTest, ReadsDataJustWritten) {
  auto buffer = Wrap();
  buffer->Write("abcdef", 6);
  buffer->Seek(2, SEEK_SET);
  char out[8] = {};
  EXPECT_EQ(buffer->Read(out, 3), 3);
  EXPECT_STREQ(out, "cde");
  EXPECT_EQ(buffer->ReadAt(0, out, 2), 2);
  EXPECT_EQ(std::string(out, 2), "ab");
  // A write over bytes the buffer holds for reading is what a later read sees.
  buffer->Seek(1, SEEK_SET);
  buffer->Write("XY", 2);
  buffer->Seek(0, SEEK_SET);
  EXPECT_EQ(read_in_pieces(*buffer, {3}), "aXYdef");
  EXPECT_EQ(buffer->WriteAt(4, "QQ", 2), 2);
  buffer->Seek(3, SEEK_SET);
  EXPECT_EQ(read_in_pieces(*buffer, {2}), "dQQ");
}

TEST_P(BufferIOTest, SetSizeShrinksAndGrowsWhatIsRead) {
  auto buffer = Wrap();
  buffer->Write("0123456789", 10);
  buffer->Seek(0, SEEK_SET);
  char out[4];
  ASSERT_EQ(buffer->Read(out, 2), 2);  // the buffer now holds the stream's first bytes
  EXPECT_EQ(buffer->SetSize(4), B_OK);
  EXPECT_EQ(read_in_pieces(*buffer, {1}), "23");
  EXPECT_EQ(buffer->SetSize(6), B_OK);
  buffer->Seek(0, SEEK_SET);
  EXPECT_EQ(read_in_pieces(*buffer, {5}), std::string("0123\0\0", 6));
  off_t size = -1;
  EXPECT_EQ(buffer->GetSize(&size), B_OK);
  EXPECT_EQ(size, 6);
  EXPECT_EQ(fBacking->Bytes(), std::string("0123\0\0", 6));
}

TEST_P(BufferIOTest, SetSizeKeepsUnflushedWrites) {
  auto buffer = Wrap();
  buffer->Write("abc", 3);
  EXPECT_EQ(buffer->SetSize(8), B_OK);
  EXPECT_EQ(fBacking->Bytes(), std::string("abc\0\0\0\0\0", 8));
}

TEST_P(BufferIOTest, DestructorFlushesAndLeavesTheStreamAtItsPosition) {
  {
    auto buffer = Wrap();
    buffer->Write("hello", 5);
    buffer->Seek(2, SEEK_SET);
  }
  EXPECT_EQ(fBacking->Bytes(), "hello");
  EXPECT_EQ(fBacking->Stream()->Position(), 2);
}

TEST_P(BufferIOTest, StartsWhereTheStreamStands) {
  fBacking->Stream()->Write("0123456789", 10);
  fBacking->Stream()->Seek(4, SEEK_SET);
  auto buffer = Wrap();
  EXPECT_EQ(buffer->Position(), 4);
  EXPECT_EQ(read_in_pieces(*buffer, {3}), "456789");
}

TEST_P(BufferIOTest, WithoutABufferEveryCallGoesThrough) {
  auto buffer = Wrap(0);
  EXPECT_EQ(buffer->Write("abc", 3), 3);
  EXPECT_EQ(fBacking->Bytes(), "abc");
  buffer->Seek(1, SEEK_SET);
  EXPECT_EQ(read_in_pieces(*buffer, {1}), "bc");
}

INSTANTIATE_TEST_SUITE_P(Backings, BufferIOTest,
                         testing::Values(BackingKind::kMemory, BackingKind::kFile),
                         [](const testing::TestParamInfo<BackingKind>& info) {
                           return kit_test::backing_name(info.param);
                         });

// How a host writes its output file: the wrapper owns the file, and its end writes and closes.
TEST(BufferIOOwnershipTest, OwnedFileGetsTheBytesBeforeItCloses) {
  orvent_test::TempDir scratch;
  std::string path = scratch.file("out");
  {
    BBufferIO buffer(new BFile(path.c_str(), B_WRITE_ONLY | B_CREATE_FILE | B_ERASE_FILE));
    ASSERT_EQ(buffer.InitCheck(), B_OK);
    for (int i = 0; i < 1000; i++) ASSERT_EQ(buffer.Write("0123456789", 10), 10);
  }
  std::string expected;
  for (int i = 0; i < 1000; i++) expected += "0123456789";
  EXPECT_EQ(orvent_test::read_file(path), expected);
}

TEST(BufferIOFailureTest, FlushReportsTheStreamsStatus) {
  const char fixed[] = "fixed";
  BMemoryIO readOnly(static_cast<const void*>(fixed), 5);
  BBufferIO buffer(&readOnly, kBufferSize, false);
  EXPECT_EQ(buffer.Write("xy", 2), 2);  // only buffered yet
  EXPECT_EQ(buffer.Flush(), B_NOT_ALLOWED);
  // The bytes are still waiting, so the failure is reported again, not forgotten.
  EXPECT_EQ(buffer.Flush(), B_NOT_ALLOWED);
  char out[2];
  EXPECT_EQ(buffer.Read(out, 2), B_NOT_ALLOWED);
  EXPECT_EQ(std::string(fixed), "fixed");
}

TEST(BufferIOFailureTest, FlushToAFullDeviceReportsDeviceFull) {
  auto* full = new BFile("/dev/full", B_WRITE_ONLY);
  if (full->InitCheck() != B_OK) {
    delete full;
    GTEST_SKIP() << "no /dev/full here";
  }
  BBufferIO buffer(full);  // owns the file
  EXPECT_EQ(buffer.Write("x", 1), 1);
  EXPECT_EQ(buffer.Flush(), B_DEVICE_FULL);
  // A write too large to buffer goes straight through and fails at once.
  std::string large(70000, 'x');
  EXPECT_EQ(buffer.Write(large.data(), large.size()), B_DEVICE_FULL);
}

TEST(BufferIOFailureTest, FlushToAFullBlockFails) {
  char block[4];
  BMemoryIO small(static_cast<void*>(block), sizeof(block));
  BBufferIO buffer(&small, kBufferSize, false);
  EXPECT_EQ(buffer.Write("abcdefgh", 8), 8);
  EXPECT_LT(buffer.Flush(), 0);
  EXPECT_EQ(std::string(block, 4), "abcd");
}

TEST(BufferIOFailureTest, WithoutAStreamEveryCallFails) {
  BBufferIO buffer(nullptr, kBufferSize, false);
  EXPECT_EQ(buffer.InitCheck(), B_NO_INIT);
  char byte;
  off_t size;
  EXPECT_EQ(buffer.Read(&byte, 1), B_NO_INIT);
  EXPECT_EQ(buffer.Write("x", 1), B_NO_INIT);
  EXPECT_EQ(buffer.ReadAt(0, &byte, 1), B_NO_INIT);
  EXPECT_EQ(buffer.WriteAt(0, "x", 1), B_NO_INIT);
  EXPECT_EQ(buffer.Seek(0, SEEK_SET), B_NO_INIT);
  EXPECT_EQ(buffer.SetSize(0), B_NO_INIT);
  EXPECT_EQ(buffer.GetSize(&size), B_NO_INIT);
  EXPECT_EQ(buffer.Flush(), B_OK);  // nothing waits to be written
}

}  // namespace
