// The renderer against the fake library: device choice, geometry, the callback, failures.
#include <sys/resource.h>

#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "render/conversion_state.h"
#include "support/bitmap_stream.h"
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

TEST_F(RenderTest, DeviceAndArgumentsFollowTheSettings) {
  struct Case {
    int32 resample, text_only;
    const char* device;
  };
  const Case cases[] = {
      {0, 0, "beos"},     {0, 1, "beos"},     {2, 0, "bealpha2"}, {2, 1, "bealpht2"},
      {4, 0, "bealpha4"}, {4, 1, "bealpht4"}, {1, 0, "bealpha4"}, {1, 1, "bealpht4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    fake.reset();
    SetSettings(c.resample, c.text_only);
    ASSERT_EQ(Convert("%!PS\n").status, B_OK);
    EXPECT_EQ(fake.Count(std::string("init gs -sDEVICE=") + c.device +
                         " -dDEVICEXRESOLUTION=96      -dDEVICEYRESOLUTION=96      "
                         "-dNOPAUSE -dSAFER -q"),
              1);
  }
}

// The worked example: a box of 100 by 200 on a 792-high page.
TEST_F(RenderTest, BoxIsCarriedToTheTopLeftAndCutOutExactly) {
  std::string document = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 10 20 110 220\n%%EndComments\nshowpage\n";
  Conversion c = Convert(document);
  ASSERT_EQ(c.status, B_OK) << c.err;
  EXPECT_EQ(c.err, "");
  ASSERT_EQ(c.out.size(), 80032u);
  EXPECT_EQ(c.out.substr(0, 32), header_for(100, 200));
  EXPECT_EQ(fake.Fed(), "-10.000000 572.000000 translate\n" + document);
  // The picture is the device's top-left 100 x 200 pixels, every one opaque.
  for (int y : {0, 1, 100, 199})
    for (int x : {0, 1, 50, 99}) {
      SCOPED_TRACE(testing::Message() << x << "," << y);
      EXPECT_EQ(orvent_test::pixel_at(c.out, 100, x, y), device_pixel(x, y));
    }
  EXPECT_EQ(fake.Count("draw 0 0 99 199"), 1);
  EXPECT_EQ(g_view, nullptr);
}

TEST_F(RenderTest, FractionalBoxIsRoundedUp) {
  Conversion c = Convert("%!PS\n%%BoundingBox: 0.5 0.5 10.2 10.2\n");
  ASSERT_EQ(c.status, B_OK);
  EXPECT_EQ(c.out.substr(0, 32), header_for(10, 10));
  EXPECT_EQ(fake.Fed().substr(0, fake.Fed().find('\n')), "-0.500000 781.799988 translate");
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

TEST_F(RenderTest, WholePageWithoutABox) {
  Conversion c = Convert("%!PS\n/x 1 def\nshowpage\n");
  ASSERT_EQ(c.status, B_OK);
  ASSERT_EQ(c.out.size(), 32u + 4u * 612 * 792);
  EXPECT_EQ(c.out.substr(0, 32), header_for(612, 792));
  double dx = 1, dy = 1;
  ASSERT_EQ(sscanf(fake.Fed().c_str(), "%lf %lf translate\n", &dx, &dy), 2);
  EXPECT_EQ(dx, 0);
  EXPECT_EQ(dy, 0);
  EXPECT_EQ(orvent_test::pixel_at(c.out, 612, 611, 791), device_pixel(611, 791));
}

TEST_F(RenderTest, OnlyTheFirstPageOrSyncReachesTheBitmap) {
  fake.configure(nullptr, nullptr, "sync,page,page,sync");
  ASSERT_EQ(Convert("%!PS\n%%BoundingBox: 0 0 4 4\n").status, B_OK);
  EXPECT_EQ(fake.Count("draw 0 0 3 3"), 1);
  EXPECT_EQ(fake.Count("lock 1"), 1);
  EXPECT_EQ(fake.Count("lock 0"), 1);
}

// A box larger than the device asks the library to draw beyond its pixels: only what the
// device has reaches the picture, and the rest stays blank.
TEST_F(RenderTest, DrawBeyondTheDeviceKeepsOnlyTheDevicesPixels) {
  fake.configure(nullptr, "40x30", nullptr);
  Conversion c = Convert("%!PS\n%%BoundingBox: 0 -20 50 30\n");  // 50 x 50 on a 40 x 30 device
  ASSERT_EQ(c.status, B_OK);
  ASSERT_EQ(c.out.size(), 32u + 4u * 50 * 50);
  EXPECT_EQ(fake.Count("draw 0 0 49 49"), 1);
  EXPECT_EQ(orvent_test::pixel_at(c.out, 50, 39, 29), device_pixel(39, 29));
  EXPECT_EQ(orvent_test::pixel_at(c.out, 50, 40, 0), pixel_bytes(0xFF000000u));
  EXPECT_EQ(orvent_test::pixel_at(c.out, 50, 0, 30), pixel_bytes(0xFF000000u));
  EXPECT_EQ(orvent_test::pixel_at(c.out, 50, 49, 49), pixel_bytes(0xFF000000u));
}

TEST_F(RenderTest, NoPageMeansBlankPixelsThatAreStillOpaque) {
  fake.configure(nullptr, nullptr, "");
  Conversion c = Convert("%!PS\n%%BoundingBox: 0 0 3 2\n");
  ASSERT_EQ(c.status, B_OK);
  ASSERT_EQ(c.out.size(), 32u + 24u);
  for (int i = 0; i < 6; i++) EXPECT_EQ(c.out.substr(32 + 4 * i, 4), pixel_bytes(0xFF000000u));
}

TEST_F(RenderTest, StdinGetsOneCarriageReturnAndUnknownMessagesAreOnlyReported) {
  fake.configure(nullptr, nullptr, "stdin,8,poll,page");
  Conversion c = Convert("%!PS\n%%BoundingBox: 0 0 2 2\n");
  ASSERT_EQ(c.status, B_OK);
  EXPECT_EQ(fake.Count("stdin answered 1: 13 "), 1);
  EXPECT_EQ(c.stdout, "Orvent: Callback: Unknown message 8\n");
  EXPECT_EQ(fake.Count("draw 0 0 1 1"), 1);
}

// A document's own errors leave what it drew; a stopped or lost interpreter leaves nothing.
TEST_F(RenderTest, HowTheFeedEndedDecidesTheResult) {
  struct Case {
    const char* messages;
    status_t status;
    const char* message;
  };
  const Case cases[] = {
      {"page,result=-1", B_OK, ""},
      {"page,result=-106", B_OK, ""},
      {"sync,result=-19", B_TIMED_OUT, "Orvent: The document ran past the time limit and was stopped\n"},
      {"result=-100", B_ERROR, "Orvent: The interpreter stopped before the end of the document\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.messages);
    fake.reset();
    fake.configure(nullptr, nullptr, c.messages);
    Conversion result = Convert("%!PS\n%%BoundingBox: 0 0 2 2\n");
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.err, c.message);
    EXPECT_EQ(result.out.size(), c.status == B_OK ? 48u : 0u);
    EXPECT_EQ(fake.Count("exit"), 1);
    EXPECT_EQ(g_view, nullptr);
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

TEST_F(RenderTest, BoxesThatGiveNoPictureAreRefusedCleanly) {
  struct Case {
    const char* box;
    const char* message;
  };
  const Case cases[] = {
      {"10 10 10 10", "Orvent: Bounding box gives no picture (0 by 0 pixels)\n"},
      {"100 100 10 10", "Orvent: Bounding box gives no picture (-90 by -90 pixels)\n"},
      {"0 0 5 0", "Orvent: Bounding box gives no picture (5 by 0 pixels)\n"},
      {"nan nan nan nan", "Orvent: Bounding box is not made of finite numbers\n"},
      {"0 0 1e39 10", "Orvent: Bounding box is not made of finite numbers\n"},
      {"0 0 70000 70000", "Orvent: Picture of 70000 by 70000 pixels is too large\n"},
      {"0 0 30000 30000", "Orvent: Couldn't create a bitmap of 30000 by 30000 pixels\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box);
    fake.reset();
    Conversion result = Convert(std::string("%!PS\n%%BoundingBox: ") + c.box + "\n");
    EXPECT_LT(result.status, 0);
    EXPECT_EQ(result.err, c.message);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(fake.Count("exit"), 1);
    EXPECT_EQ(fake.Count("begin"), 0);
    EXPECT_EQ(g_view, nullptr);
  }
}

// A stream that claims more bytes than it gives.
class ShortStream : public BMallocIO {
 public:
  ssize_t Read(void* buffer, size_t size) override {
    if (size > 100) size = 100;
    return BMallocIO::Read(buffer, size);
  }
};

TEST_F(RenderTest, ShortReadFeedsOnlyWhatWasRead) {
  ShortStream source;
  std::string document = "%!PS\n" + std::string(500, 'x');
  source.Write(document.data(), document.size());
  Conversion c = Convert(&source);
  EXPECT_EQ(c.status, B_OK);
  EXPECT_EQ(c.err, "Orvent: Error reading EPS data - truncated file?");
  EXPECT_EQ(fake.Fed().substr(fake.Fed().find('\n') + 1), document.substr(0, 100));
}

#if !defined(__SANITIZE_ADDRESS__)
// A stream that claims to be 3 GB long.
class HugeStream : public BMallocIO {
 public:
  off_t Seek(off_t position, uint32 mode) override {
    return mode == SEEK_END ? (off_t)3000000000LL : BMallocIO::Seek(position, mode);
  }
};

// Runs in a child process with too little address space for the document.
void convert_without_memory(FakeControl& fake) {
  HugeStream source;
  source.Write("%!PS\n%%BoundingBox: 0 0 8 8\n", 28);
  struct rlimit limit;
  limit.rlim_cur = limit.rlim_max = 1u << 30;
  setrlimit(RLIMIT_AS, &limit);
  BMallocIO out;
  status_t status = ReadEPS(&source, &out);
  std::string log = fake.log();
  size_t end = log.find("\nend\n"), exit = log.find("\nexit\n");
  bool clean = status == B_NO_MEMORY && out.BufferLength() == 0 && g_view == nullptr &&
               log.find("cont") == std::string::npos && end != std::string::npos &&
               exit != std::string::npos && end < exit;
  if (!clean) fprintf(stderr, "status %d, %zu bytes written, log:\n%s", (int)status, out.BufferLength(), log.c_str());
  _exit(clean ? 0 : 1);
}

// With too little memory for the document, the conversion ends cleanly and writes nothing.
TEST_F(RenderTest, DocumentBufferThatCannotBeHadEndsCleanly) {
  EXPECT_EXIT(convert_without_memory(fake), testing::ExitedWithCode(0),
              "Orvent: Couldn't allocate 3000000000 bytes!\n");
}
#endif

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
    Conversion result = Convert("%!PS\n%%BoundingBox: 0 0 1 1\n", &destination);
    EXPECT_EQ(result.status, c.setSize != B_OK ? c.setSize : destination.fFailWriteStatus);
    EXPECT_EQ(result.err, c.message);
    EXPECT_EQ(destination.BufferLength(), c.written);
    EXPECT_EQ(g_view, nullptr);
  }
}

TEST_F(RenderTest, ConversionsFromManyThreadsTakeTurns) {
  std::string document = "%!PS\n%%BoundingBox: 3 5 67 41\n";
  Conversion alone = Convert(document);
  ASSERT_EQ(alone.status, B_OK);
  std::vector<std::string> outputs(8);
  std::vector<status_t> statuses(8);
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; i++)
    threads.emplace_back([&, i] {
      BMallocIO source, destination;
      source.Write(document.data(), document.size());
      for (int round = 0; round < 5; round++) {
        destination.SetSize(0);
        destination.Seek(0, SEEK_SET);
        statuses[i] = ReadEPS(&source, &destination);
        if (statuses[i] != B_OK) break;
      }
      outputs[i] = orvent_test::contents(destination);
    });
  for (std::thread& thread : threads) thread.join();
  for (int i = 0; i < 8; i++) {
    EXPECT_EQ(statuses[i], B_OK);
    EXPECT_EQ(outputs[i], alone.out);
  }
}

}  // namespace
