// swap_data and the single-value swaps: the big-endian actions reverse each value's bytes on
// this little-endian host, the little-endian ones leave data alone, and bad input is refused
// without touching the data.
#include <string.h>

#include <string>

#include <gtest/gtest.h>

#include <ByteOrder.h>
#include <Rect.h>

namespace {

// Checks byte swapping through a table of swap_data calls over one known run of bytes, and through
// separate tests for null data, a real rectangle and the single-value swaps. Each byte of the run
// equals its index, so an expected string shows directly where the bytes went. The table's test
// swaps a fresh copy per row, then compares the status, the swapped part and the tail after it.
// The length 16 is passed because the run starts with a NUL, where a plain C string would end.
const std::string kSixteenBytes("\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f",
                                16);

struct SwapCase {
  const char* label;
  type_code type;
  size_t length;
  swap_action action;
  status_t status;
  std::string expected;  // the first `length` bytes after the call
};

// A length must be a whole number of values: six bytes fail for a four-byte int32, and eight fail
// for a rectangle, whose unit is sixteen. The bad length is refused even for a little-endian
// action, which would move nothing. Refused rows expect the original bytes.
const SwapCase kSwapCases[] = {
    {"int32 to big-endian", B_INT32_TYPE, 8, B_SWAP_HOST_TO_BENDIAN, B_OK,
     std::string("\x03\x02\x01\x00\x07\x06\x05\x04", 8)},
    {"int32 from big-endian", B_INT32_TYPE, 4, B_SWAP_BENDIAN_TO_HOST, B_OK,
     std::string("\x03\x02\x01\x00", 4)},
    {"rect to big-endian", B_RECT_TYPE, 16, B_SWAP_HOST_TO_BENDIAN, B_OK,
     std::string("\x03\x02\x01\x00\x07\x06\x05\x04\x0b\x0a\x09\x08\x0f\x0e\x0d\x0c", 16)},
    {"rect from big-endian", B_RECT_TYPE, 16, B_SWAP_BENDIAN_TO_HOST, B_OK,
     std::string("\x03\x02\x01\x00\x07\x06\x05\x04\x0b\x0a\x09\x08\x0f\x0e\x0d\x0c", 16)},
    {"int16 always", B_INT16_TYPE, 4, B_SWAP_ALWAYS, B_OK, std::string("\x01\x00\x03\x02", 4)},
    {"double to big-endian", B_DOUBLE_TYPE, 8, B_SWAP_HOST_TO_BENDIAN, B_OK,
     std::string("\x07\x06\x05\x04\x03\x02\x01\x00", 8)},
    {"int32 to little-endian", B_INT32_TYPE, 8, B_SWAP_HOST_TO_LENDIAN, B_OK,
     kSixteenBytes.substr(0, 8)},
    {"rect from little-endian", B_RECT_TYPE, 16, B_SWAP_LENDIAN_TO_HOST, B_OK, kSixteenBytes},
    {"nothing", B_INT32_TYPE, 0, B_SWAP_HOST_TO_BENDIAN, B_OK, ""},
    {"int32, three bytes", B_INT32_TYPE, 3, B_SWAP_HOST_TO_BENDIAN, B_BAD_VALUE,
     kSixteenBytes.substr(0, 3)},
    {"int32, six bytes", B_INT32_TYPE, 6, B_SWAP_BENDIAN_TO_HOST, B_BAD_VALUE,
     kSixteenBytes.substr(0, 6)},
    {"rect, four bytes", B_RECT_TYPE, 4, B_SWAP_HOST_TO_BENDIAN, B_BAD_VALUE,
     kSixteenBytes.substr(0, 4)},
    {"rect, eight bytes", B_RECT_TYPE, 8, B_SWAP_BENDIAN_TO_HOST, B_BAD_VALUE,
     kSixteenBytes.substr(0, 8)},
    {"int32, bad length, little-endian", B_INT32_TYPE, 5, B_SWAP_HOST_TO_LENDIAN, B_BAD_VALUE,
     kSixteenBytes.substr(0, 5)},
    {"string type", B_STRING_TYPE, 4, B_SWAP_HOST_TO_BENDIAN, B_BAD_VALUE,
     kSixteenBytes.substr(0, 4)},
    {"unknown type", 'ABCD', 4, B_SWAP_HOST_TO_BENDIAN, B_BAD_VALUE, kSixteenBytes.substr(0, 4)},
    {"unknown action", B_INT32_TYPE, 4, (swap_action)7, B_BAD_VALUE, kSixteenBytes.substr(0, 4)},
};

TEST(ByteOrderTest, SwapDataAsTheTableSays) {
  for (const SwapCase& entry : kSwapCases) {
    SCOPED_TRACE(entry.label);
    // swap_data works in place, so each row needs its own copy.
    std::string data = kSixteenBytes;
    EXPECT_EQ(swap_data(entry.type, data.data(), entry.length, entry.action), entry.status);
    EXPECT_EQ(data.substr(0, entry.length), entry.expected);
    // With length 16 the tail is empty, which substr allows; a longer row would make it throw.
    EXPECT_EQ(data.substr(entry.length), kSixteenBytes.substr(entry.length))
        << "bytes past the length changed";
  }
}

TEST(ByteOrderTest, NoDataIsRefused) {
  EXPECT_EQ(swap_data(B_INT32_TYPE, nullptr, 4, B_SWAP_HOST_TO_BENDIAN), B_BAD_VALUE);
  // Null is accepted when the length is zero, as there is nothing to swap.
  EXPECT_EQ(swap_data(B_INT32_TYPE, nullptr, 0, B_SWAP_HOST_TO_BENDIAN), B_OK);
}

// A rectangle on a stream: four floats, each big-endian.
TEST(ByteOrderTest, RectBecomesFourBigEndianFloats) {
  BRect rect(1.0f, 2.0f, -1.0f, 0.5f);
  ASSERT_EQ(swap_data(B_RECT_TYPE, &rect, sizeof(rect), B_SWAP_HOST_TO_BENDIAN), B_OK);
  // 1.0f is 0x3f800000, so it lies in memory as 00 00 80 3f before the swap and as 3f 80 00 00
  // after it.
  const std::string expected("\x3f\x80\x00\x00\x40\x00\x00\x00\xbf\x80\x00\x00\x3f\x00\x00\x00",
                             16);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&rect), sizeof(rect)), expected);
  // Swapped floats are different numbers, so the rectangle is swapped back before it is compared
  // as one.
  ASSERT_EQ(swap_data(B_RECT_TYPE, &rect, sizeof(rect), B_SWAP_BENDIAN_TO_HOST), B_OK);
  EXPECT_EQ(rect, BRect(1.0f, 2.0f, -1.0f, 0.5f));
}

TEST(ByteOrderTest, SingleValueSwaps) {
  EXPECT_EQ(__swap_int32(0x12345678u), 0x78563412u);
  EXPECT_EQ(__swap_int32(0x62697473u), 0x73746962u);  // 'bits' read the wrong way round
  EXPECT_EQ(__swap_int32(__swap_int32(0xdeadbeefu)), 0xdeadbeefu);
  EXPECT_EQ(__swap_int16(0x1234), 0x3412);
  EXPECT_EQ(B_HOST_TO_BENDIAN_INT32(0x01020304u), 0x04030201u);
  EXPECT_EQ(B_LENDIAN_TO_HOST_INT32(0x01020304u), 0x01020304u);
  uint32 value = 0x01020304u;
  uint8 bytes[4];
  uint32 big = B_HOST_TO_BENDIAN_INT32(value);
  // Looks at memory and not at the value: the most significant byte, 0x01, must come first.
  memcpy(bytes, &big, 4);
  EXPECT_EQ(bytes[0], 0x01);
  EXPECT_EQ(bytes[3], 0x04);
}

}  // namespace
