#include <stdio.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <GraphicsDefs.h>
#include <gtest/gtest.h>

#include "export/write_eps.h"
#include "formats/identity.h"
#include "support/bitmap_stream.h"
#include "support/expected_identity.h"
#include "support/failing_stream.h"
#include "support/recording_stream.h"
#include "support/test_support.h"

namespace {

using orvent_test::bitmap_header_bytes;
using orvent_test::bitmap_stream;
using orvent_test::contents;
using orvent_test::FailingStream;
using orvent_test::padded_bitmap_stream;
using orvent_test::StreamHeader;

std::string prologue(long width, long height) {
  char sizes[256];
  snprintf(sizes, sizeof(sizes),
           "%%%%BoundingBox: 0 0 %ld %ld\n"
           "%%%%LanguageLevel: 2\n"
           "%%%%Pages: 1\n"
           "%%%%EndComments\n"
           "%%%%EndProlog\n"
           "%%%%Page: 1 1\n"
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

const std::string kTrailer = ">\nshowpage\n%%EOF\n";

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

// The digits of the pixels in lines of 72 (twelve pixels), the last one shorter.
std::string hex_lines(const std::string& pixels) {
  std::string hex = hex_of(pixels), data;
  for (size_t at = 0; at < hex.size(); at += 72) data += hex.substr(at, 72) + "\n";
  return data;
}

// The whole file for a width x height picture of these pixels.
std::string eps_file(long width, long height, const std::string& pixels) {
  return prologue(width, height) + hex_lines(pixels) + kTrailer;
}

// A file cut short by a failure: the prologue, then some whole lines of the picture's digits
// (how many depends on how much the writer takes at once), and never the trailer.
testing::AssertionResult unfinished(const std::string& eps, long width, long height,
                                    const std::string& pixels) {
  std::string head = prologue(width, height), data = hex_lines(pixels);
  if (eps.compare(0, head.size(), head) != 0) return testing::AssertionFailure() << "no prologue";
  std::string rest = eps.substr(std::min(head.size(), eps.size()));
  if (rest.size() >= data.size() || data.compare(0, rest.size(), rest) != 0 ||
      (!rest.empty() && rest.back() != '\n'))
    return testing::AssertionFailure() << "not some whole lines of the digits: " << rest.substr(0, 80);
  return testing::AssertionSuccess();
}

StreamHeader picture_header(float right, float bottom, uint32 rowBytes, uint32 dataSize) {
  StreamHeader header;
  header.right = right;
  header.bottom = bottom;
  header.rowBytes = rowBytes;
  header.dataSize = dataSize;
  return header;
}

TEST(WriteEpsTest, OnePixelPictureIsTheWholeFileExactly) {
  Written written = write_eps(bitmap_stream(1, 1, std::string("\x10\x20\x30\xFF", 4)));
  ASSERT_EQ(written.status, B_OK);
  EXPECT_EQ(written.eps, prologue(1, 1) + "302010\n" + kTrailer);
  EXPECT_EQ(written.err, "");
}

// Lines of twelve pixels within blocks of 48, every block beginning a new line: so the lines
// follow the run of pixels, not the picture's rows.
TEST(WriteEpsTest, DigitsComeInLinesOfTwelvePixels) {
  struct Case {
    int width, height;
    std::vector<size_t> lineLengths;
  };
  const Case cases[] = {
      {13, 1, {72, 6}},                  // a line of twelve and a line of one
      {48, 1, {72, 72, 72, 72}},         // a full block, and nothing after it
      {10, 5, {72, 72, 72, 72, 12}},     // a block of 48 and one of 2, across rows of 10
      {12, 5, {72, 72, 72, 72, 72}},     // a block and a line
      {97, 1, {72, 72, 72, 72, 72, 72, 72, 72, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    std::string pixels = counting_pixels(c.width * c.height);
    Written written = write_eps(bitmap_stream(c.width, c.height, pixels));
    ASSERT_EQ(written.status, B_OK);
    std::string hex = hex_of(pixels), data;
    size_t at = 0;
    for (size_t length : c.lineLengths) {
      data += hex.substr(at, length) + "\n";
      at += length;
    }
    ASSERT_EQ(at, hex.size());
    EXPECT_EQ(written.eps, prologue(c.width, c.height) + data + kTrailer);
  }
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
  EXPECT_EQ(digits, hex_of(pixels) + ">showpage%%EOF");
}

// The size is ceil(right - left) + 1 by ceil(bottom - top) + 1; the empty rectangle is a
// picture of no pixels, which Ghostscript reads as an image that paints nothing.
TEST(WriteEpsTest, SizeComesFromTheBoundsRoundedUp) {
  struct Case {
    float left, top, right, bottom;
    long width, height;
  };
  const Case cases[] = {
      {0, 0, 99.5f, 9, 101, 10},
      {10, 2, 19.5f, 2.25f, 11, 2},
      {0, 0, -1, -1, 0, 0},  // the empty rectangle
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    std::string pixels = counting_pixels((int)(c.width * c.height));
    StreamHeader header = picture_header(c.right, c.bottom, 4 * (uint32)c.width, (uint32)pixels.size());
    header.left = c.left;
    header.top = c.top;
    Written written = write_eps(bitmap_header_bytes(header) + pixels);
    ASSERT_EQ(written.status, B_OK);
    EXPECT_EQ(written.eps, eps_file(c.width, c.height, pixels));
    EXPECT_EQ(written.err, "");
  }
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
  EXPECT_EQ(rgb.eps, eps_file(5, 4, opaque));
}

// Rows padded beyond width x 4 are read as rows: the padding is passed over, so the file is the
// one the same pixels without padding give.
TEST(WriteEpsTest, PaddedRowsGiveTheFileOfUnpaddedOnes) {
  struct Case {
    int width, height;
    uint32 rowBytes;
  };
  const Case cases[] = {
      {3, 2, 16},    // one pixel of padding
      {2, 2, 12},
      {3, 3, 13},    // padding of one byte, so rows start off the 4-byte grid
      {13, 4, 64},   // rows longer than a line, across a block
      {1, 60, 8},    // more rows than a block holds
      {2, 3, 1000},  // padding longer than the writer reads at once
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << ", rowBytes " << c.rowBytes);
    std::string pixels = counting_pixels(c.width * c.height, 5);
    Written padded = write_eps(padded_bitmap_stream(c.width, c.height, pixels, c.rowBytes));
    Written unpadded = write_eps(bitmap_stream(c.width, c.height, pixels));
    ASSERT_EQ(padded.status, B_OK);
    EXPECT_EQ(padded.err, "");
    EXPECT_EQ(padded.eps, unpadded.eps);
    EXPECT_EQ(padded.eps, eps_file(c.width, c.height, pixels));
  }
}

// Only the picture's pixels are written: bytes that a stream holds beyond its last row, inside
// dataSize or not, are no pixels of it; the last row's padding need not be there at all.
TEST(WriteEpsTest, NothingBeyondTheLastPixelIsWritten) {
  std::string pixels = counting_pixels(100);
  struct Case {
    const char* label;
    uint32 rowBytes, dataSize;
    std::string after;  // what the stream holds behind the pixels
  };
  const Case cases[] = {
      {"stray bytes behind dataSize", 40, 400, "xy" + counting_pixels(60)},
      {"dataSize beyond the last row", 40, 1000, counting_pixels(150)},
      {"dataSize beyond the last row, the stream ends with the pixels", 40, 1000, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    StreamHeader header = picture_header(9, 9, c.rowBytes, c.dataSize);
    Written written = write_eps(bitmap_header_bytes(header) + pixels + c.after);
    ASSERT_EQ(written.status, B_OK);
    EXPECT_EQ(written.eps, eps_file(10, 10, pixels));
  }
  std::string padded = padded_bitmap_stream(3, 4, counting_pixels(12), 20);
  Written written = write_eps(padded.substr(0, padded.size() - 8));  // the last row's padding
  ASSERT_EQ(written.status, B_OK);
  EXPECT_EQ(written.eps, eps_file(3, 4, counting_pixels(12)));
}

// A header the writer cannot use, or a stream that ends before its last pixel, is refused; a
// header is refused before anything is written.
TEST(WriteEpsTest, UnusableAndTruncatedStreamsAreRefused) {
  StreamHeader grey = picture_header(0, 0, 4, 4);
  grey.colors = 0x1000;  // not a colour space the writer takes
  StreamHeader nan_width = picture_header(NAN, 0, 4, 4);
  StreamHeader infinite_height = picture_header(0, INFINITY, 4, 4);
  StreamHeader too_wide = picture_header(3e9f, 0, 4, 4);
  StreamHeader negative = picture_header(-5, 0, 4, 4);
  const std::string header_message = "Orvent: Couldn't read header from inStream\n";
  const std::string bounds_message = "Orvent: Bitmap bounds give no usable picture size\n";
  const std::string ends_message = "Orvent: Bitmap stream ends before its last pixel\n";
  std::string pixels = counting_pixels(100);
  std::string stream = bitmap_stream(10, 10, pixels);
  std::string padded = padded_bitmap_stream(10, 10, pixels, 48);
  struct Case {
    const char* label;
    std::string source;
    std::string message;
    bool refused;  // before anything is written; otherwise the file stays unfinished
  };
  constexpr bool kNothing = true, kUnfinished = false;
  const Case cases[] = {
      {"31 bytes", stream.substr(0, 31), header_message, kNothing},
      {"no bytes", "", header_message, kNothing},
      {"colour space", bitmap_header_bytes(grey), "Orvent: Unsupported color_space\n", kNothing},
      {"NaN width", bitmap_header_bytes(nan_width), bounds_message, kNothing},
      {"infinite height", bitmap_header_bytes(infinite_height), bounds_message, kNothing},
      {"wider than an int", bitmap_header_bytes(too_wide), bounds_message, kNothing},
      {"negative width", bitmap_header_bytes(negative), bounds_message, kNothing},
      {"rows shorter than the width", bitmap_header_bytes(picture_header(9, 9, 39, 400)) + pixels,
       "Orvent: Bitmap rows of 39 bytes cannot hold 10 pixels\n", kNothing},
      {"no row bytes", bitmap_header_bytes(picture_header(9, 9, 0, 400)) + pixels,
       "Orvent: Bitmap rows of 0 bytes cannot hold 10 pixels\n", kNothing},
      {"rows wider than 32 bits of bytes", bitmap_header_bytes(picture_header(1073741824.0f, 0, 0xFFFFFFFF, 0xFFFFFFFF)),
       "Orvent: Bitmap rows of 4294967295 bytes cannot hold 1073741825 pixels\n", kNothing},
      {"dataSize short of the rows", bitmap_header_bytes(picture_header(9, 9, 40, 399)) + pixels,
       "Orvent: Bitmap data of 399 bytes cannot hold 10 rows of 40 bytes\n", kNothing},
      {"dataSize 0, a header alone", bitmap_header_bytes(picture_header(9, 9, 40, 0)),
       "Orvent: Bitmap data of 0 bytes cannot hold 10 rows of 40 bytes\n", kNothing},
      {"rows x height beyond 32 bits", bitmap_header_bytes(picture_header(0, 65535, 65536, 0xFFFFFFFF)),
       "Orvent: Bitmap data of 4294967295 bytes cannot hold 65536 rows of 65536 bytes\n", kNothing},
      {"the header alone", stream.substr(0, 32), ends_message, kUnfinished},
      {"half the pixels", stream.substr(0, 32 + 200), ends_message, kUnfinished},
      {"one byte short", stream.substr(0, stream.size() - 1), ends_message, kUnfinished},
      {"padded, ends in a row's padding", padded.substr(0, 32 + 48 * 4 + 41), ends_message, kUnfinished},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Written written = write_eps(c.source);
    EXPECT_EQ(written.status, B_ERROR);
    EXPECT_EQ(written.err, c.message);
    if (c.refused)
      EXPECT_EQ(written.eps, "");
    else
      EXPECT_TRUE(unfinished(written.eps, 10, 10, pixels));
  }
}

// A failed write ends the writing at once, with the destination's status; a short write is
// B_ERROR. Nothing is said: the caller knows its destination.
TEST(WriteEpsTest, FailedWritesStopTheWriterWithTheirStatus) {
  std::string stream = bitmap_stream(20, 20, counting_pixels(400));
  const std::string whole = eps_file(20, 20, counting_pixels(400));
  struct Where {
    const char* label;
    size_t limit;
  };
  const Where places[] = {{"at the header", 0},
                          {"in the middle", whole.size() / 2},
                          {"at the last byte", whole.size() - 1}};
  for (const Where& where : places)
    for (const orvent_test::WriteFailure& failure : orvent_test::kWriteFailures) {
      SCOPED_TRACE(testing::Message() << where.label << ", answer " << failure.answer);
      BMallocIO source;
      source.Write(stream.data(), stream.size());
      FailingStream destination(where.limit, failure.answer);
      testing::internal::CaptureStderr();
      EXPECT_EQ(WriteEPS(&source, &destination), failure.expected);
      EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
      EXPECT_TRUE(destination.StoppedAtTheFailure(whole));
    }
}

TEST(WriteEpsTest, FailedReadOfThePixelsEndsTheWritingWithItsStatus) {
  std::string pixels = counting_pixels(300 * 300);  // more than the writer takes at once
  std::string bytes = bitmap_stream(300, 300, pixels);
  for (long goodReads : {1, 2}) {  // the header alone, or the header and some pixels
    SCOPED_TRACE(goodReads);
    orvent_test::RecordingStream source;
    source.Write(bytes.data(), bytes.size());
    source.fFailReadsAfter = goodReads;
    BMallocIO destination;
    testing::internal::CaptureStderr();
    EXPECT_EQ(WriteEPS(&source, &destination), source.fFailReadStatus);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Orvent: Couldn't read pixels from inStream\n");
    EXPECT_TRUE(unfinished(contents(destination), 300, 300, pixels));
    if (goodReads == 2) {
      EXPECT_GT(destination.BufferLength(), prologue(300, 300).size());
    }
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
  StreamHeader header = picture_header(16383, 16383, 65536, 0xFFFFFFF0);  // a GiB of pixels
  orvent_test::RecordingStream source;
  std::string bytes = bitmap_header_bytes(header) + counting_pixels(2);
  source.Write(bytes.data(), bytes.size());
  BMallocIO destination;
  testing::internal::CaptureStderr();
  EXPECT_EQ(WriteEPS(&source, &destination), B_ERROR);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Orvent: Bitmap stream ends before its last pixel\n");
  EXPECT_EQ(contents(destination), prologue(16384, 16384));
  EXPECT_EQ(source.fReads, 3u);  // the header, the pixels, and the end
}

// The writer streams: the file is written as it is made, however large the picture, in writes
// of a bounded size (some 300 KB of text at most).
TEST(WriteEpsTest, FileIsWrittenAsItIsMade) {
  orvent_test::RecordingStream destination;
  BMallocIO source;
  std::string pixels = counting_pixels(400 * 400);  // some 970 KB of text
  std::string bytes = bitmap_stream(400, 400, pixels);
  source.Write(bytes.data(), bytes.size());
  ASSERT_EQ(WriteEPS(&source, &destination), B_OK);
  EXPECT_EQ(contents(destination), eps_file(400, 400, pixels));
  for (size_t size : destination.fWrites) EXPECT_LE(size, 300000u);
}

}  // namespace
