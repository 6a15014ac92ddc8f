/*
 * Checks both directions of the translator header's byte order conversion: writing against 32
 * literal bytes, and reading by a round trip that starts from bytes a support helper builds and
 * must end in those same bytes.
 */
#include <string.h>

#include <string>

#include <gtest/gtest.h>

#include "formats/bitmap_header.h"
#include "support/bitmap_stream.h"

namespace {

std::string bytes_of(const TranslatorBitmap& header) {
  return std::string(reinterpret_cast<const char*>(&header), sizeof(header));
}

// Every field big-endian, the floats included: 99.0f is 0x42C60000, 199.0f is 0x43470000.
TEST(BitmapHeaderTest, StreamFormIsBigEndianFieldByField) {
  TranslatorBitmap header;
  header.magic = B_TRANSLATOR_BITMAP;
  header.bounds = BRect(0, 0, 99, 199);
  header.rowBytes = 400;
  header.colors = B_RGB32;
  header.dataSize = 80000;
  bitmap_header_to_stream(&header);
  // The length is given because the literal holds zero bytes: built from the pointer alone, the
  // string would stop after "bits". 400 is 0x190 and 80000 is 0x13880.
  const std::string expected(
      "bits"
      "\x00\x00\x00\x00"
      "\x00\x00\x00\x00"
      "\x42\xC6\x00\x00"
      "\x43\x47\x00\x00"
      "\x00\x00\x01\x90"
      "\x00\x00\x00\x08"
      "\x00\x01\x38\x80",
      32);
  EXPECT_EQ(bytes_of(header), expected);
}

TEST(BitmapHeaderTest, ReadingUndoesWriting) {
  orvent_test::StreamHeader fields;
  fields.left = -2.5f;
  fields.top = 3;
  fields.right = 1e6f;
  fields.bottom = 7.25f;
  // Four different bytes, so a swap that misplaces one of them shows.
  fields.rowBytes = 0x01020304;
  fields.colors = B_RGBA32;
  // The top bit is set, so the value must survive as unsigned.
  fields.dataSize = 0xA0B0C0D0;
  std::string bytes = orvent_test::bitmap_header_bytes(fields);
  TranslatorBitmap header;
  memcpy(&header, bytes.data(), sizeof(header));
  bitmap_header_from_stream(&header);
  EXPECT_EQ(header.magic, (uint32)B_TRANSLATOR_BITMAP);
  EXPECT_EQ(header.bounds, BRect(-2.5f, 3, 1e6f, 7.25f));
  EXPECT_EQ(header.rowBytes, 0x01020304u);
  EXPECT_EQ(header.colors, B_RGBA32);
  EXPECT_EQ(header.dataSize, 0xA0B0C0D0u);
  bitmap_header_to_stream(&header);
  EXPECT_EQ(bytes_of(header), bytes);
}

}  // namespace
