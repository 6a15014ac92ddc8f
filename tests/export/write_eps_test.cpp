#include <stdio.h>

#include <cmath>
#include <string>

#include <GraphicsDefs.h>
#include <gtest/gtest.h>

#include "export/write_eps.h"
#include "support/bitmap_stream.h"
#include "support/expected_identity.h"
#include "support/recording_stream.h"
#include "support/test_support.h"
#include "translator/identity.h"

namespace {

using orvent_test::bitmap_header_bytes;
using orvent_test::bitmap_stream;
using orvent_test::contents;
using orvent_test::StreamHeader;

std::string prologue(long width, long height) {
  char sizes[256];
  snprintf(sizes, sizeof(sizes),
           "%%%%BoundingBox: 0 0 %ld %ld\n"
           "%%%%Pages: 1\n"
           "%%%%EndComments\n"
           "%%%%EndProlog\n"
           "0 %ld translate\n"
           "/RorodIzev 8 dict def\n"
           "RorodIzev begin\n"
           "    /ImageType 1 def\n"
           "    /Width %ld def\n"
           "    /Height %ld def\n",
           width, height, height, width, height);
  return std::string("%!PS-Adobe-2.0 EPSF-2.0\n") +
         "%%Creator: Orvent Version " + orvent_test::shown_version(translatorVersion, "%.2f") +
         " by Dozud Ivuredov\n" + sizes +
         "    /BitsPerComponent 8 def\n"
         "    /ImageMatrix [1 0 0 -1 0 0] def\n"
         "    /DataSource currentfile /ASCIIHexDecode filter def\n"
         "    /MultipleDataSources false def\n"
         "    /Decode [ 0 1 0 1 0 1 ] def\n"
         "end\n"
         "/DeviceRGB setcolorspace\n"
         "RorodIzev image\n";
}

const std::string kTrailer = "\nshowpage\n%%EOF\n";

struct Written {
  status_t status;
  std::string eps;
  std::string err;
};

Written write_eps(const std::string& source_bytes) {
  BMallocIO source, destination;
  source.Write(source_bytes.data(), source_bytes.size());
  testing::internal::CaptureStderr();
  status_t status = WriteEPS(&source, &destination);
  return {status, contents(destination), testing::internal::GetCapturedStderr()};
}

// n pixels whose colour bytes count up from `first`.
std::string counting_pixels(int n, int first = 0) {
  std::string pixels;
  for (int i = 0; i < n; i++)
    for (int channel = 0; channel < 4; channel++) pixels.push_back((char)(first + 4 * i + channel));
  return pixels;
}

std::string hex_of(const std::string& pixels) {
  std::string text;
  for (size_t i = 0; i + 3 < pixels.size(); i += 4) {
    char digits[7];
    snprintf(digits, sizeof(digits), "%02X%02X%02X", (uint8)pixels[i + 2], (uint8)pixels[i + 1],
             (uint8)pixels[i]);
    text += digits;
  }
  return text;
}

TEST(WriteEpsTest, OnePixelPictureIsTheWholeFileExactly) {
  Written written = write_eps(bitmap_stream(1, 1, std::string("\x10\x20\x30\xFF", 4)));
  ASSERT_EQ(written.status, B_OK);
  EXPECT_EQ(written.eps, prologue(1, 1) + "302010\n" + kTrailer);
  EXPECT_EQ(written.err, "");
}

TEST(WriteEpsTest, ThirteenPixelsMakeALineOfTwelveAndALineOfOne) {
  std::string pixels = counting_pixels(13);
  Written written = write_eps(bitmap_stream(13, 1, pixels));
  ASSERT_EQ(written.status, B_OK);
  std::string hex = hex_of(pixels);
  EXPECT_EQ(written.eps, prologue(13, 1) + hex.substr(0, 72) + "\n" + hex.substr(72) + "\n" + kTrailer);
}

TEST(WriteEpsTest, FullBlockIsFourLinesAndTheExtraReadAddsNothing) {
  std::string pixels = counting_pixels(48);
  Written written = write_eps(bitmap_stream(48, 1, pixels));
  ASSERT_EQ(written.status, B_OK);
  std::string hex = hex_of(pixels);
  std::string data;
  for (int line = 0; line < 4; line++) data += hex.substr(72 * line, 72) + "\n";
  EXPECT_EQ(written.eps, prologue(48, 1) + data + kTrailer);
}

// Lines follow the 192-byte blocks, not the picture's rows: each block starts a new line.
TEST(WriteEpsTest, EveryBlockBeginsANewLine) {
  std::string pixels = counting_pixels(50);  // one block of 48, one of 2
  Written written = write_eps(bitmap_stream(10, 5, pixels));
  ASSERT_EQ(written.status, B_OK);
  std::string hex = hex_of(pixels);
  std::string data;
  for (int line = 0; line < 4; line++) data += hex.substr(72 * line, 72) + "\n";
  data += hex.substr(288) + "\n";
  EXPECT_EQ(written.eps, prologue(10, 5) + data + kTrailer);
}

TEST(WriteEpsTest, EveryByteValueIsWrittenAsFormattedHex) {
  std::string pixels;
  for (int value = 0; value < 256; value++) {
    pixels.push_back((char)value);
    pixels.push_back((char)(255 - value));
    pixels.push_back((char)(value * 7));
    pixels.push_back('\x00');
  }
  Written written = write_eps(bitmap_stream(16, 16, pixels));
  ASSERT_EQ(written.status, B_OK);
  std::string digits;
  for (char c : written.eps.substr(prologue(16, 16).size())) if (c != '\n') digits += c;
  EXPECT_EQ(digits, hex_of(pixels) + "showpage%%EOF");
}

TEST(WriteEpsTest, SizeComesFromTheBoundsRoundedUp) {
  StreamHeader header;
  header.right = 99.5f;
  header.bottom = 9;
  header.dataSize = 0;
  Written written = write_eps(bitmap_header_bytes(header));
  ASSERT_EQ(written.status, B_OK);
  EXPECT_EQ(written.eps, prologue(101, 10) + kTrailer);
}

TEST(WriteEpsTest, EmptyRectangleGivesZeroByZero) {
  StreamHeader header;  // (0, 0, -1, -1)
  Written written = write_eps(bitmap_header_bytes(header));
  ASSERT_EQ(written.status, B_OK);
  EXPECT_EQ(written.eps, prologue(0, 0) + kTrailer);
}

TEST(WriteEpsTest, AlphaIsIgnoredWhateverTheColourSpace) {
  std::string opaque = counting_pixels(20);
  std::string translucent = opaque;
  for (size_t i = 3; i < translucent.size(); i += 4) translucent[i] = '\x01';
  Written rgb = write_eps(bitmap_stream(5, 4, opaque, B_RGB32));
  Written rgba = write_eps(bitmap_stream(5, 4, translucent, B_RGBA32));
  ASSERT_EQ(rgb.status, B_OK);
  ASSERT_EQ(rgba.status, B_OK);
  EXPECT_EQ(rgb.eps, rgba.eps);
}

// rowBytes is not consulted: bytes between rows are further pixels.
TEST(WriteEpsTest, RowGapsAreReadAsPixels) {
  std::string pixels = counting_pixels(6);  // two rows of 2 pixels, each with one pixel of gap
  StreamHeader header;
  header.right = 1;
  header.bottom = 1;
  header.rowBytes = 12;
  header.dataSize = (uint32)pixels.size();
  Written written = write_eps(bitmap_header_bytes(header) + pixels);
  ASSERT_EQ(written.status, B_OK);
  EXPECT_EQ(written.eps, prologue(2, 2) + hex_of(pixels) + "\n" + kTrailer);
}

TEST(WriteEpsTest, DataSizeDecidesHowManyReadsAreMade) {
  struct Case {
    const char* label;
    uint32 dataSize;
    int pixelsPresent;
    int pixelsWritten;
  };
  const Case cases[] = {
      {"short pixel data is no error", 400, 3, 3},
      {"bytes beyond dataSize within the reads made", 8, 5, 5},
      {"a multiple of 192 makes one read more", 192, 60, 60},
      {"bytes beyond the reads made are left", 100, 60, 48},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    StreamHeader header;
    header.right = 9;
    header.bottom = 9;
    header.dataSize = c.dataSize;
    std::string pixels = counting_pixels(c.pixelsPresent);
    Written written = write_eps(bitmap_header_bytes(header) + pixels + "xy");  // 2 stray bytes
    ASSERT_EQ(written.status, B_OK);
    std::string hex = hex_of(pixels.substr(0, 4 * (size_t)c.pixelsWritten));
    std::string data;
    for (size_t at = 0; at < hex.size(); at += 72) data += hex.substr(at, 72) + "\n";
    EXPECT_EQ(written.eps, prologue(10, 10) + data + kTrailer);
  }
}

TEST(WriteEpsTest, UnusableHeadersWriteNothing) {
  StreamHeader grey;
  grey.right = grey.bottom = 0;
  grey.colors = 0x1000;  // not a colour space the writer takes
  StreamHeader nan_width;
  nan_width.right = NAN;
  nan_width.bottom = 0;
  StreamHeader infinite_height;
  infinite_height.right = 0;
  infinite_height.bottom = INFINITY;
  StreamHeader too_wide;
  too_wide.right = 3e9f;
  too_wide.bottom = 0;
  StreamHeader negative;
  negative.right = -5;
  negative.bottom = 0;
  struct Case {
    const char* label;
    std::string source;
    const char* message;
  };
  const std::string bounds_message = "Orvent: Bitmap bounds give no usable picture size\n";
  const Case cases[] = {
      {"31 bytes", bitmap_stream(1, 1, "abcd").substr(0, 31),
       "Orvent: Couldn't read header from inStream\n"},
      {"no bytes", "", "Orvent: Couldn't read header from inStream\n"},
      {"colour space", bitmap_header_bytes(grey), "Orvent: Unsupported color_space\n"},
      {"NaN width", bitmap_header_bytes(nan_width), bounds_message.c_str()},
      {"infinite height", bitmap_header_bytes(infinite_height), bounds_message.c_str()},
      {"wider than an int", bitmap_header_bytes(too_wide), bounds_message.c_str()},
      {"negative width", bitmap_header_bytes(negative), bounds_message.c_str()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Written written = write_eps(c.source);
    EXPECT_EQ(written.status, B_ERROR);
    EXPECT_EQ(written.err, c.message);
    EXPECT_EQ(written.eps, "");
  }
}

TEST(WriteEpsTest, RewindsTheSourceAndWritesFromTheDestinationsPosition) {
  BMallocIO source, destination;
  std::string bytes = bitmap_stream(1, 1, std::string("\x10\x20\x30\xFF", 4));
  source.Write(bytes.data(), bytes.size());  // left at its end
  destination.Write("keep", 4);
  ASSERT_EQ(WriteEPS(&source, &destination), B_OK);
  EXPECT_EQ(contents(destination), "keep" + prologue(1, 1) + "302010\n" + kTrailer);
}

// A header may claim far more pixels than the stream holds: the reads end with the stream.
TEST(WriteEpsTest, ReadsStopAtTheEndOfTheStream) {
  StreamHeader header;
  header.right = 9;
  header.bottom = 9;
  header.dataSize = 0xFFFFFFF0;  // some 22 million reads' worth
  orvent_test::RecordingStream source;
  std::string bytes = bitmap_header_bytes(header) + counting_pixels(2);
  source.Write(bytes.data(), bytes.size());
  BMallocIO destination;
  ASSERT_EQ(WriteEPS(&source, &destination), B_OK);
  EXPECT_EQ(contents(destination), prologue(10, 10) + hex_of(counting_pixels(2)) + "\n" + kTrailer);
  EXPECT_EQ(source.fReads, 3u);  // the header, the pixels, and the end
}

// One read and at most one write per block: the writer streams.
TEST(WriteEpsTest, EachBlockCostsOneWrite) {
  orvent_test::RecordingStream destination;
  BMallocIO source;
  std::string bytes = bitmap_stream(100, 10, counting_pixels(1000));
  source.Write(bytes.data(), bytes.size());
  ASSERT_EQ(WriteEPS(&source, &destination), B_OK);
  size_t text_writes = 19;  // the prologue's texts
  size_t blocks = (1000 * 4 + 191) / 192;
  EXPECT_EQ(destination.fWrites.size(), text_writes + blocks + 2);
  for (size_t size : destination.fWrites) EXPECT_LE(size, 292u);
}

}  // namespace
