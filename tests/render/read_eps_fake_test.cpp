// The renderer against the fake library: device choice, the first line, which page is taken
// and at what size, what the host is told, failures.
#include <sys/resource.h>

#include <cmath>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <File.h>
#include <gtest/gtest.h>

#include "gsdll/gsdll.h"
#include "render/conversion_state.h"
#include "render/render_request.h"
#include "support/bitmap_stream.h"
#include "support/counting_sink.h"
#include "support/failing_stream.h"
#include "support/recording_stream.h"
#include "tests/render/render_fixture.h"

namespace {

using orvent_test::bitmap_header_bytes;
using orvent_test::StreamHeader;


std::string pixel_bytes(uint32_t value) {
  return std::string(reinterpret_cast<const char*>(&value), 4);
}

// What the picture's pixel (x, y) must be: the device's pixel there, made opaque.
std::string device_pixel(int x, int y) {
  return pixel_bytes((fake_device_pixel(x, y) & 0x00FFFFFF) | 0xFF000000u);
}

std::string header_for(int width, int height) {
  StreamHeader header;
  header.right = (float)(width - 1);
  header.bottom = (float)(height - 1);
  header.rowBytes = 4 * (uint32)width;
  header.dataSize = 4 * (uint32)width * (uint32)height;
  return bitmap_header_bytes(header);
}

int32 told_count(const BMessage& message) {
  int32 count = -1;
  return message.FindInt32(kDocumentCountField, &count) == B_OK ? count : -2;
}

TEST_F(RenderTest, DeviceAndArgumentsFollowTheSettings) {
  struct Case {
    int32 resample, textOnly;
    const char* device;
  };
  const Case cases[] = {
      {0, 0, "beos"},     {0, 1, "beos"},     {2, 0, "bealpha2"}, {2, 1, "bealpht2"},
      {4, 0, "bealpha4"}, {4, 1, "bealpht4"}, {1, 0, "bealpha4"}, {1, 1, "bealpht4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    fake.reset();
    SetSettings(c.resample, c.textOnly);
    ASSERT_EQ(Convert("%!PS\n").status, B_OK);
    EXPECT_EQ(fake.Count(std::string("init gs -sDEVICE=") + c.device +
                         " -dDEVICEXRESOLUTION=96      -dDEVICEYRESOLUTION=96      "
                         "-dNOPAUSE -dSAFER -q"),
              1);
  }
}

// The box becomes the device's page, as `gs -dEPSCrop` makes it, and the picture is that
// page: here the fake plays the interpreter that took the new size.
TEST_F(RenderTest, TheBoxBecomesThePageAndThePageThePicture) {
  std::string document = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 10 20 110 220\n%%EndComments\nshowpage\n";
  fake.configure(nullptr, nullptr, "size=100x200,page");
  Conversion c = Convert(document);
  ASSERT_EQ(c.status, B_OK) << c.err;
  EXPECT_EQ(c.err, "");
  EXPECT_EQ(Requested(), "-dDEVICEWIDTHPOINTS=100 -dDEVICEHEIGHTPOINTS=200");
  EXPECT_EQ(FirstLine(), "-10.000000 -20.000000 translate");
  EXPECT_EQ(fake.Fed().substr(FirstLine().size() + 1), document);
  ASSERT_EQ(c.out.size(), 80032u);
  EXPECT_EQ(c.out.substr(0, 32), header_for(100, 200));
  for (int y : {0, 1, 100, 199})
    for (int x : {0, 1, 50, 99}) {
      SCOPED_TRACE(testing::Message() << x << "," << y);
      EXPECT_EQ(orvent_test::pixel_at(c.out, 100, x, y), device_pixel(x, y));
    }
  EXPECT_EQ(fake.Drawn(), "0 0 99 199");
  EXPECT_EQ(g_conversion, nullptr);
}

// The page the box makes and the resolution are the instance's request, in the words of the
// gs command line; the first line moves the box's corner to the page's.
TEST_F(RenderTest, FirstLineFollowsTheBoxAndTheResolution) {
  struct Case {
    const char* label;
    const char* box;  // null for none
    float resolution;  // 0 for none asked
    int32 page;        // 0 for none asked
    const char* request;
    const char* line;
  };
  const Case cases[] = {
      {"no box", nullptr, 0, 0, "", ""},
      {"fractions", "0.5 0.5 10.2 10.2", 0, 0,
       "-dDEVICEWIDTHPOINTS=9.7 -dDEVICEHEIGHTPOINTS=9.7", "-0.500000 -0.500000 translate"},
      {"a box at 150 dpi", "7 31 577 726", 150, 0,
       "-r150 -dDEVICEWIDTHPOINTS=570 -dDEVICEHEIGHTPOINTS=695",
       "-7.000000 -31.000000 translate"},
      {"no box at 150 dpi", nullptr, 150, 0, "-r150", ""},
      {"72 asked is no change", nullptr, 72, 0, "", ""},
      {"page 3 at 300 dpi", nullptr, 300, 3, "-dFirstPage=3 -dLastPage=3 -r300", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    fake.reset();
    BMessage extension;
    if (c.resolution != 0) extension.AddFloat(kResolutionField, c.resolution);
    std::string document = "%!PS\n";
    if (c.box != nullptr) document += std::string("%%BoundingBox: ") + c.box + "\n";
    if (c.page != 0) extension.AddInt32(kDocumentIndexField, c.page);
    fake.configure(nullptr, nullptr, "page,page,page");
    ASSERT_EQ(Convert(document, nullptr, &extension).status, B_OK);
    EXPECT_EQ(Requested(), c.request);
    EXPECT_EQ(FirstLine(), c.line);
  }
}

TEST_F(RenderTest, DocumentIsFedInPiecesOfAtMost32767Bytes) {
  std::string document = "%!PS\n" + std::string(70000, '%') + "\n";
  ASSERT_EQ(Convert(document).status, B_OK);
  EXPECT_EQ(fake.Count("cont 32767"), 2);
  EXPECT_EQ(fake.Count("cont " + std::to_string(document.size() - 2 * 32767)), 1);
  EXPECT_EQ(fake.Fed().substr(fake.Fed().find('\n') + 1), document);
  std::string log = fake.log();
  EXPECT_LT(log.find("begin"), log.find("cont"));
  EXPECT_LT(log.rfind("cont"), log.find("end"));
  EXPECT_LT(log.find("end"), log.rfind("exit"));
}

// A library of the old interface takes no file: a PDF that is a file is fed as its bytes,
// from its start, whatever the stream's position.
TEST_F(RenderTest, APdfFileIsFedWhereTheLibraryTakesNoFile) {
  orvent_test::TempDir dir;
  const std::string document = "%PDF-1.4\n" + std::string(40000, '%') + "\n%%EOF\n";
  orvent_test::write_file(dir.file("in.pdf"), document);
  BFile file(dir.file("in.pdf").c_str(), B_READ_ONLY);
  file.Seek(100, SEEK_SET);
  ASSERT_EQ(Convert(&file).status, B_OK);
  EXPECT_EQ(fake.Fed().substr(FirstLine().size() + 1), document);
}

TEST_F(RenderTest, WithoutABoxThePictureIsTheWholeDevicePage) {
  Conversion c = Convert("%!PS\n/x 1 def\nshowpage\n");
  ASSERT_EQ(c.status, B_OK);
  ASSERT_EQ(c.out.size(), 32u + 4u * 612 * 792);
  EXPECT_EQ(c.out.substr(0, 32), header_for(612, 792));
  EXPECT_EQ(Requested(), "");
  EXPECT_EQ(FirstLine(), "");
  EXPECT_EQ(orvent_test::pixel_at(c.out, 612, 611, 791), device_pixel(611, 791));
}

// The page asked for is taken at the size the device has then, and ends the document.
TEST_F(RenderTest, ThePageAskedForIsTakenAndEndsTheDocument) {
  fake.configure(nullptr, nullptr, "size=10x10,page,size=20x30,page,size=40x40,page,page");
  BMessage extension;
  extension.AddInt32(kDocumentIndexField, 2);
  Conversion c = Convert("%!PS\n", nullptr, &extension);
  ASSERT_EQ(c.status, B_OK) << c.err;
  EXPECT_EQ(Requested(), "-dFirstPage=2 -dLastPage=2");
  EXPECT_EQ(c.out.substr(0, 32), header_for(20, 30));
  EXPECT_EQ(fake.Drawn(), "0 0 19 29");
  EXPECT_EQ(fake.Count("page taken as the last"), 1);
  EXPECT_EQ(told_count(extension), -2);  // no count was given, and the rest did not run
}

TEST_F(RenderTest, ThePageCountIsToldWhereItCanBe) {
  struct Case {
    const char* label;
    std::string document;
    const char* messages;
    int32 page;
    status_t status;
    int32 count;  // -2: none told
    const char* message;
  };
  const Case cases[] = {
      {"the comment's count", "%!PS\n%%Pages: 7\n", "page", 1, B_OK, 7, ""},
      {"a PDF's own count", "%PDF-1.4\n", "pages=36,page", 1, B_OK, 36, ""},
      {"a PDF page beyond the count", "%PDF-1.4\n", "pages=36", 40, B_BAD_INDEX, 36,
       "Orvent: There is no page 40: the document has 36 pages\n"},
      {"a PDF that yields no page", "%PDF-1.4\n",
       "say=   **** This file requires a password for access.,pages=0", 1, B_ILLEGAL_DATA, 0,
       "Orvent: The document yields no page: This file requires a password for access.\n"},
      {"a PostScript page beyond what it showed", "%!PS\n", "page,page,sync", 3, B_BAD_INDEX, 2,
       "Orvent: There is no page 3: the document has 2 pages\n"},
      {"beyond the comment's count", "%!PS\n%%Pages: 1\n", "page,sync", 2, B_BAD_INDEX, 1,
       "Orvent: There is no page 2: the document has 1 page\n"},
      // Drawing without showing a page makes one page: the one the end shows.
      {"a document that shows no page", "%!PS\n", "sync", 1, B_OK, 1, ""},
      {"no page two of it", "%!PS\n", "sync", 2, B_BAD_INDEX, 1,
       "Orvent: There is no page 2: the document has 1 page\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    fake.reset();
    fake.configure(nullptr, nullptr, c.messages);
    BMessage extension;
    extension.AddInt32(kDocumentIndexField, c.page);
    Conversion result = Convert(c.document, nullptr, &extension);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(told_count(extension), c.count);
    EXPECT_EQ(result.err, c.message);
    EXPECT_EQ(result.out.size(), c.status == B_OK ? 32u + 4u * 612 * 792 : 0u);
  }
}

// The page is written from the device a band of rows at a time, each under the device's lock,
// and every pixel of it once.
TEST_F(RenderTest, OnlyThePageAskedForIsWrittenBandByBandUnderTheLock) {
  fake.configure(nullptr, nullptr, "sync,page,page,sync");
  Conversion c = Convert("%!PS\n");
  ASSERT_EQ(c.status, B_OK);
  int bands = 0;
  EXPECT_EQ(fake.Drawn(&bands), "0 0 611 791");
  EXPECT_GT(bands, 1);
  EXPECT_EQ(fake.Count("lock 1"), bands);
  EXPECT_EQ(fake.Count("lock 0"), bands);
  EXPECT_EQ(fake.Count("page taken as the last"), 1);
  ASSERT_EQ(c.out.size(), 32u + 612 * 792 * 4);
  for (int y : {0, 106, 107, 500, 790, 791})
    for (int x : {0, 611}) {
      SCOPED_TRACE(testing::Message() << x << "," << y);
      EXPECT_EQ(orvent_test::pixel_at(c.out, 612, x, y), device_pixel(x, y));
    }
}

TEST_F(RenderTest, StdinGetsOneCarriageReturnThenTheEndAndUnknownMessagesAreOnlyReported) {
  fake.configure(nullptr, nullptr, "stdin,stdin,8,poll,page");
  Conversion c = Convert("%!PS\n");
  ASSERT_EQ(c.status, B_OK);
  EXPECT_EQ(fake.Count("stdin answered 1: 13 "), 1);
  EXPECT_EQ(fake.Count("stdin answered 0: "), 1);
  EXPECT_EQ(c.stdout, "Orvent: Callback: Unknown message 8\n");
  EXPECT_EQ(fake.Drawn(), "0 0 611 791");
}

// An error before the page fails the conversion in the interpreter's words; one after it
// keeps the page; a stopped or lost interpreter, or one past a limit, leaves nothing.
TEST_F(RenderTest, HowTheFeedEndedDecidesTheResult) {
  struct Case {
    const char* messages;
    status_t status;
    const char* message;
  };
  const Case cases[] = {
      {"say=Unrecoverable error: undefined in bar,result=-21", B_ILLEGAL_DATA,
       "Orvent: /undefined in bar\n"},
      {"result=-21", B_ILLEGAL_DATA, "Orvent: The document could not be interpreted\n"},
      {"page,say=Unrecoverable error: undefined in bar,result=-21", B_OK, ""},
      {"page-and-on,say=Unrecoverable error: undefined in bar,result=-21", B_OK,
       "Orvent: After the page: /undefined in bar\n"},
      {"sync,result=TIMED_OUT", B_TIMED_OUT,
       "Orvent: The document ran past the time limit and was stopped\n"},
      {"result=FATAL", B_ERROR, "Orvent: The interpreter stopped before the end of the document\n"},
      {"result=OUT_OF_MEMORY", B_NO_MEMORY,
       "Orvent: The document needs more memory than the limit of 2048 MiB "
       "(ORVENT_GS_MEMORY_LIMIT)\n"},
      {"result=TEMPORARY_LIMIT", B_FILE_TOO_LARGE,
       "Orvent: The document wrote more temporary files than the limit of 256 MiB "
       "(ORVENT_GS_TEMP_LIMIT)\n"},
      // The interpreter's own codes for the same troubles are a document's errors, whatever
      // the document made of them.
      {"say=Unrecoverable error: timeout in exec,result=-19", B_ILLEGAL_DATA,
       "Orvent: /timeout in exec\n"},
      {"say=Unrecoverable error: VMerror in string,result=-25", B_ILLEGAL_DATA,
       "Orvent: /VMerror in string\n"},
      {"result=-100", B_ILLEGAL_DATA, "Orvent: The document could not be interpreted\n"},
  };
  // The adapter's faults by name, as gsdll.h numbers them.
  const std::pair<const char*, int> faults[] = {{"TIMED_OUT", GSDLL_TIMED_OUT},
                                                {"FATAL", GSDLL_FATAL},
                                                {"OUT_OF_MEMORY", GSDLL_OUT_OF_MEMORY},
                                                {"TEMPORARY_LIMIT", GSDLL_TEMPORARY_LIMIT}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.messages);
    std::string messages = c.messages;
    for (const auto& [name, code] : faults)
      if (size_t at = messages.find(name); at != std::string::npos)
        messages.replace(at, strlen(name), std::to_string(code));
    fake.reset();
    fake.configure(nullptr, nullptr, messages.c_str());
    Conversion result = Convert("%!PS\n");
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.err, c.message);
    EXPECT_EQ(result.out.size(), c.status == B_OK ? 32u + 4u * 612 * 792 : 0u);
    EXPECT_EQ(fake.Count("exit"), 1);
    EXPECT_EQ(g_conversion, nullptr);
  }
}

TEST_F(RenderTest, InitFailureIsReportedAndNoInstanceIsEnded) {
  fake.configure("", nullptr, nullptr);
  Conversion c = Convert("%!PS\n");
  EXPECT_EQ(c.status, B_ERROR);
  EXPECT_EQ(c.err, "Orvent: Can't initialize GhostScript! (err = -100)\n");
  EXPECT_EQ(c.out, "");
  EXPECT_EQ(fake.Count("exit"), 0);
}

TEST_F(RenderTest, MissingSizeEndsTheInstanceAndTheNextConversionWorks) {
  fake.configure(nullptr, "none", nullptr);
  Conversion c = Convert("%!PS\n");
  EXPECT_EQ(c.status, B_ERROR);
  EXPECT_EQ(c.err, "Orvent: Couldn't find image size\n");
  EXPECT_EQ(c.out, "");
  EXPECT_EQ(fake.Count("exit"), 1);
  EXPECT_EQ(fake.Count("begin"), 0);
  fake.configure(nullptr, "612x792", nullptr);
  EXPECT_EQ(Convert("%!PS\n%%BoundingBox: 0 0 1 1\n").status, B_OK);
}

// Nothing is started for a request or a box that makes no picture.
TEST_F(RenderTest, RequestsAndBoxesThatGiveNoPictureAreRefusedBeforeAnythingStarts) {
  struct Case {
    const char* label;
    const char* box;
    int32 page;      // 0 for none asked
    float resolution;  // 0 for none asked
    BRect rect;      // invalid for none asked
    status_t status;
    const char* message;
  };
  const BRect none;
  const Case cases[] = {
      {"an empty box", "10 10 10 10", 0, 0, none, B_ERROR,
       "Orvent: Bounding box gives no picture (0 by 0 pixels)\n"},
      {"an inverted box", "100 100 10 10", 0, 0, none, B_ERROR,
       "Orvent: Bounding box gives no picture (-90 by -90 pixels)\n"},
      {"a flat box", "0 0 5 0", 0, 0, none, B_ERROR,
       "Orvent: Bounding box gives no picture (5 by 0 pixels)\n"},
      {"not numbers", "nan nan nan nan", 0, 0, none, B_ERROR,
       "Orvent: Bounding box is not made of finite numbers\n"},
      {"beyond a float", "0 0 1e39 10", 0, 0, none, B_ERROR,
       "Orvent: Bounding box is not made of finite numbers\n"},
      {"over the picture limit", "0 0 12000 12000", 0, 0, none, B_BUFFER_OVERFLOW,
       "Orvent: A picture of 12000 by 12000 pixels is over the limit of 100000000 pixels, and "
       "65535 on a side (ORVENT_MAX_PIXELS)\n"},
      {"a side too long", "0 0 70000 10", 0, 0, none, B_BUFFER_OVERFLOW,
       "Orvent: A picture of 70000 by 10 pixels is over the limit of 100000000 pixels, and "
       "65535 on a side (ORVENT_MAX_PIXELS)\n"},
      {"over the limit at the resolution asked", "0 0 612 792", 0, 2400, none, B_BUFFER_OVERFLOW,
       "Orvent: A picture of 20400 by 26400 pixels is over the limit of 100000000 pixels, and "
       "65535 on a side (ORVENT_MAX_PIXELS)\n"},
      {"page 0", nullptr, -3, 0, none, B_BAD_VALUE,
       "Orvent: There is no page -3: pages are counted from 1\n"},
      {"no resolution", nullptr, 0, -72, none, B_BAD_VALUE,
       "Orvent: A resolution of -72 dots per inch cannot be rendered\n"},
      {"an endless resolution", nullptr, 0, INFINITY, none, B_BAD_VALUE,
       "Orvent: A resolution of inf dots per inch cannot be rendered\n"},
      {"a rectangle of no pixel", nullptr, 0, 0, BRect(0, 0, -5, 10), B_BAD_VALUE,
       "Orvent: The rectangle to fit the picture into holds no pixel\n"},
      {"below the least resolution", nullptr, 0, 1.5f, none, B_BAD_VALUE,
       "Orvent: A resolution of 1.5 dots per inch cannot be rendered\n"},
      {"a rectangle too small for the box", "0 0 612 792", 0, 0, BRect(0, 0, 15, 15),
       B_BAD_VALUE,
       "Orvent: A picture of 612 by 792 points fits into 16 by 16 pixels only at 1.5 dots per "
       "inch, below the least that renders (2)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    fake.reset();
    BMessage extension;
    if (c.page != 0) extension.AddInt32(kDocumentIndexField, c.page);
    if (c.resolution != 0) extension.AddFloat(kResolutionField, c.resolution);
    if (c.rect.IsValid() || c.rect.left != 0 || c.rect.right != -1)
      extension.AddRect(kBitmapRectField, c.rect);
    std::string document = "%!PS\n";
    if (c.box != nullptr) document += std::string("%%BoundingBox: ") + c.box + "\n";
    Conversion result = Convert(document, nullptr, &extension);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.err, c.message);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(fake.Count("init"), 0);
    EXPECT_EQ(g_conversion, nullptr);
  }
}

// A picture fitted into the host's rectangle: the interpreter is asked to fit each page the
// document sets into it, in one run; a box is checked at the resolution that fits it first.
// A picture the interpreter could not bring within the rectangle (its page fits only below
// the least resolution) is refused.
TEST_F(RenderTest, ThePictureIsFittedIntoTheRectangleInOneRun) {
  struct Case {
    const char* label;
    const char* document;
    BRect rect;
    float resolution;  // 0 for none asked
    const char* made;  // the size the interpreter fitted the page to
    const char* request;
    const char* line;
    status_t status;
    const char* message;
  };
  const Case cases[] = {
      {"a box", "%!PS\n%%BoundingBox: 0 0 200 100\n", BRect(0, 0, 99, 99), 0, "100x50",
       "-dDEVICEWIDTHPOINTS=200 -dDEVICEHEIGHTPOINTS=100 -dFitPage -g100x100",
       "-0.000000 -0.000000 translate", B_OK, ""},
      {"the document's page", "%!PS\n", BRect(0, 0, 305, 999), 0, "306x396",
       "-dFitPage -g306x1000", "", B_OK, ""},
      // A resolution asked for beside the rectangle gives way to it; a side longer than any
      // picture's is asked for as the longest.
      {"a resolution beside, a side too long", "%!PS\n", BRect(0, 0, 99999, 9), 300, "10x10",
       "-dFitPage -g65535x10", "", B_OK, ""},
      {"a page that fits only below the least resolution", "%!PS\n", BRect(0, 0, 15, 15), 0,
       "17x22", "-dFitPage -g16x16", "", B_BAD_VALUE,
       "Orvent: The page came out at 17 by 22 pixels, beyond the 16 by 16 to fit it into: it "
       "fits only below the least resolution that renders (2 dots per inch), or the document "
       "set its page so that it could not be fitted\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    fake.reset();
    fake.configure(nullptr, c.made, nullptr);
    BMessage extension;
    extension.AddRect(kBitmapRectField, c.rect);
    if (c.resolution != 0) extension.AddFloat(kResolutionField, c.resolution);
    Conversion result = Convert(c.document, nullptr, &extension);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.err, c.message);
    EXPECT_EQ(Requested(), c.request);
    EXPECT_EQ(FirstLine(), c.line);
    // One run: no first one to measure the page.
    EXPECT_EQ(fake.Count("exit"), 1);
    int width = 0, height = 0;
    sscanf(c.made, "%dx%d", &width, &height);
    EXPECT_EQ(result.out.size(), c.status == B_OK ? 32u + 4u * width * height : 0u);
  }
}

#if !defined(__SANITIZE_ADDRESS__)
// The page goes from the device to the destination a band at a time: a picture of 1.6 GB
// converts in an address space of 1 GiB.
void convert_in_little_memory(FakeControl& fake) {
  setenv("ORVENT_MAX_PIXELS", "1000000000", 1);
  fake.configure(nullptr, nullptr, "size=20000x20000,page");
  struct rlimit limit;
  limit.rlim_cur = limit.rlim_max = 1u << 30;
  setrlimit(RLIMIT_AS, &limit);
  BMallocIO source;
  source.Write("%!PS\n", 5);
  orvent_test::CountingSink out;
  status_t status = ReadEPS(&source, &out);
  uint32_t last = (fake_device_pixel(19999, 19999) & 0x00FFFFFF) | 0xFF000000u;
  bool whole = status == B_OK && out.fTaken == 32 + (off_t)20000 * 20000 * 4 &&
               out.fLastPixel == last && g_conversion == nullptr && fake.Count("exit") == 1;
  if (!whole) fprintf(stderr, "status %d, %lld bytes written\n", (int)status, (long long)out.fTaken);
  _exit(whole ? 0 : 1);
}

TEST_F(RenderTest, APictureOfAnySizeNeedsNoMemoryOfItsSize) {
  EXPECT_EXIT(convert_in_little_memory(fake), testing::ExitedWithCode(0), "^$");
}
#endif

// A stream that fails once part of it has been read.
class FailingSource : public BMallocIO {
 public:
  ssize_t Read(void* buffer, size_t size) override {
    if (Position() > 40000) return B_IO_ERROR;
    return BMallocIO::Read(buffer, size);
  }
};

TEST_F(RenderTest, AReadThatFailsFailsTheConversion) {
  FailingSource source;
  std::string document = "%!PS\n" + std::string(100000, 'x');
  source.Write(document.data(), document.size());
  Conversion c = Convert(&source);
  EXPECT_EQ(c.status, B_IO_ERROR);
  EXPECT_EQ(c.err, "Orvent: Error reading the document (-2147483647)\n");
  EXPECT_EQ(c.out, "");
  EXPECT_EQ(fake.Count("exit"), 1);
}

// A stream that keeps the threads its reads come from, and may claim more than it holds.
class WatchedSource : public BMallocIO {
 public:
  ssize_t Read(void* buffer, size_t size) override {
    ssize_t read = BMallocIO::Read(buffer, size);
    std::lock_guard<std::mutex> hold(fLock);
    if (std::this_thread::get_id() != fCaller && read > 0) fReadElsewhere += (size_t)read;
    return read;
  }
  status_t GetSize(off_t* size) const override {
    status_t status = BMallocIO::GetSize(size);
    *size += fClaimedMore;
    return status;
  }
  std::thread::id fCaller = std::this_thread::get_id();
  off_t fClaimedMore = 0;
  std::mutex fLock;
  size_t fReadElsewhere = 0;
};

// While the interpreter starts, the document's first megabyte is read on a thread of its
// own; the rest follows as it is fed, all of it in order.
TEST_F(RenderTest, TheDocumentIsReadWhileTheInterpreterStarts) {
  for (size_t length : {(size_t)100, (size_t)3 << 20}) {
    SCOPED_TRACE(length);
    fake.reset();
    std::string document = "%!PS\n" + std::string(length, '%') + "\n";
    WatchedSource source;
    source.Write(document.data(), document.size());
    Conversion c = Convert(&source);
    ASSERT_EQ(c.status, B_OK) << c.err;
    EXPECT_EQ(c.err, "");
    EXPECT_EQ(fake.Fed().substr(FirstLine().size() + 1), document);
    EXPECT_EQ(source.fReadElsewhere, std::min(document.size(), (size_t)1 << 20));
  }
}

// A stream that ends before the length it gave is said so, as hosts have long seen it,
// without a line end; what it held is rendered.
TEST_F(RenderTest, AStreamThatEndsEarlyIsSaidSoAndWhatItHeldIsRendered) {
  std::string document = "%!PS\n/x 1 def\n";
  WatchedSource source;
  source.Write(document.data(), document.size());
  source.fClaimedMore = 10;
  Conversion c = Convert(&source);
  EXPECT_EQ(c.status, B_OK);
  EXPECT_EQ(c.err, "Orvent: Error reading EPS data - truncated file?");
  EXPECT_EQ(fake.Fed().substr(FirstLine().size() + 1), document);
  EXPECT_EQ(c.out.size(), 32u + 4u * 612 * 792);
}

TEST_F(RenderTest, DestinationFailuresComeBackWithTheirMessages) {
  struct Case {
    const char* label;
    status_t setSize;
    size_t failWrite;
    const char* message;
    size_t written;
  };
  const Case cases[] = {
      {"SetSize", B_NOT_ALLOWED, 0, "Zivorud: SetSize returns -2147483633\n", 0},
      {"header", B_OK, 1, "Orvent: Write (header) returns -2147459066\n", 36},
      {"data", B_OK, 2, "Orvent: Write (data) returns -2147459066\n", 36},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    orvent_test::RecordingStream destination;
    destination.fSetSizeStatus = c.setSize;
    destination.fFailWrite = c.failWrite;
    fake.configure(nullptr, nullptr, "size=1x1,page");
    Conversion result = Convert("%!PS\n%%BoundingBox: 0 0 1 1\n", &destination);
    EXPECT_EQ(result.status, c.setSize != B_OK ? c.setSize : destination.fFailWriteStatus);
    EXPECT_EQ(result.err, c.message);
    EXPECT_EQ(destination.BufferLength(), c.written);
    EXPECT_EQ(g_conversion, nullptr);
  }
}

// A destination that takes no size, so that what it holds is what was written to it.
class UnsizedFailingStream : public orvent_test::FailingStream {
 public:
  using FailingStream::FailingStream;
  status_t SetSize(off_t) override { return B_OK; }
};

// A write that takes fewer bytes than it was given is a failure too, wherever it falls.
TEST_F(RenderTest, ShortAndFailedWritesFailTheConversion) {
  fake.configure(nullptr, nullptr, "size=3x2,page");
  Conversion whole = Convert("%!PS\n");
  ASSERT_EQ(whole.status, B_OK);
  for (size_t limit : {(size_t)0, (size_t)31, (size_t)40, whole.out.size() - 1})
    for (const orvent_test::WriteFailure& failure : orvent_test::kWriteFailures) {
      SCOPED_TRACE(testing::Message() << "limit " << limit << ", answer " << failure.answer);
      UnsizedFailingStream destination(limit, failure.answer);
      Conversion c = Convert("%!PS\n", &destination);
      EXPECT_EQ(c.status, failure.expected);
      EXPECT_TRUE(destination.StoppedAtTheFailure(whole.out));
    }
}

}  // namespace
