// Copying the device into a bitmap: every pixel where it belongs, and nothing read or written
// outside the device or the bitmap, whatever the rectangles (the sanitizer build checks the
// memory side).
#include <math.h>

#include <limits>

#include <gtest/gtest.h>

#include "adapter_harness.h"

namespace adapter_test {
namespace {

// Each device pixel tells its place: red x mod 256, green y mod 256 (y down), blue from both.
constexpr char kPlacePattern[] =
    "%!\n/row 612 3 mul string def /y 0 def\n"
    "612 792 8 [1 0 0 -1 0 792] {\n"
    "  0 1 611 { /x exch def row x 3 mul x 256 mod put row x 3 mul 1 add y 256 mod put\n"
    "    row x 3 mul 2 add x y add 7 mod 36 mul put } for\n"
    "  /y y 1 add def row } false 3 colorimage\n";

// For x = 300, y = 5: red is 300 % 256 = 44, green is 5, and blue is 305 % 7 * 36 = 144, giving
// 0x2C0590. Blue separates places whose red and green repeat: x = 44 in the same row has blue 49 %
// 7 * 36 = 0.
uint32_t expected_pixel(int x, int y) {  // as the bitmap holds it: blue, green, red, unused
  return (uint32_t)((x + y) % 7 * 36) | (uint32_t)(y % 256) << 8 | (uint32_t)(x % 256) << 16;
}

// The fourth byte is left out, so the result compares directly with expected_pixel whatever that
// byte holds.
uint32_t pixel_at(const BBitmap& bitmap, int x, int y) {
  const uint8_t* p = static_cast<const uint8_t*>(bitmap.Bits()) +
                     (size_t)y * bitmap.BytesPerRow() + (size_t)x * 4;
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16;
}

// Much smaller than the 612 by 792 device, so that clipping to the bitmap and clipping to the
// device give different results.
constexpr int kBitmapWidth = 40;
constexpr int kBitmapHeight = 30;

// One conversion serves the whole suite, and its tests only read from the device. They must not
// reset the recording, since the snapshot taken during that conversion is what the first test
// examines.
class GsdllDrawTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    reset_recording();
    // On failure s_device stays null, and SetUp then fails each test instead of letting it draw
    // from nothing.
    if (!adapter().error.empty() || init_device("-sDEVICE=beos") != 0) return;
    convert("0 0 translate\n", kPlacePattern);
    // The device outlasts the end of the document; it closes at exit, in TearDownTestSuite.
    s_device = recording().device;
  }
  static void TearDownTestSuite() {
    if (s_device != nullptr) adapter().exit();
    s_device = nullptr;
  }
  void SetUp() override { ASSERT_NE(s_device, nullptr); }

  // A fresh, zeroed bitmap exactly as large as its pixels, with one view over all of it.
  struct Target {
    Target() : bitmap(BRect(0, 0, kBitmapWidth - 1, kBitmapHeight - 1), B_RGB32, true) {
      view = new BView(bitmap.Bounds(), "target", B_FOLLOW_ALL, B_WILL_DRAW);
      // Held for the target's whole life, so a test can draw and read the pixels without locking
      // the bitmap itself.
      bitmap.Lock();
      bitmap.AddChild(view);
    }
    // The view is not deleted here: it is still attached, and the bitmap deletes it when it is
    // destroyed right after this body.
    ~Target() { bitmap.Unlock(); }
    BBitmap bitmap;
    BView* view;
  };

  int Draw(Target* target, BRect destination, BRect source) {
    adapter().lock(s_device, 1);
    // The answer is kept until the device is unlocked, so a refused draw does not leave it locked
    // for the next test.
    int result = adapter().draw(s_device, target->view, destination, source);
    adapter().lock(s_device, 0);
    return result;
  }

  static char* s_device;
};

char* GsdllDrawTest::s_device = nullptr;

TEST_F(GsdllDrawTest, TheWholeDeviceLandsPixelForPixel) {
  const BBitmap* snapshot = recording().snapshot.get();
  ASSERT_NE(snapshot, nullptr);
  // Counted, so that a shifted copy gives one failure and not up to 484704 of them.
  long wrong = 0;
  for (int y = 0; y < 792; y++)
    for (int x = 0; x < 612; x++)
      if (pixel_at(*snapshot, x, y) != expected_pixel(x, y)) wrong++;
  EXPECT_EQ(wrong, 0);
}

TEST_F(GsdllDrawTest, RectanglesAreClippedToTheDeviceAndTheBitmap) {
  // Pixels are copied one to one, so a smaller destination crops the source. In the case left of
  // and above the bitmap, the destination starts at (-15, -10): 15 columns and 10 rows fall away,
  // and the bitmap's first pixel is device pixel (100 + 15, 100 + 10). A block with left 1 and
  // right 0 is empty, so the whole bitmap must stay zero.
  struct Case {
    const char* what;
    BRect destination, source;
    // Where the copied block lands in the bitmap, and the device pixel of its top-left.
    int left, top, right, bottom, deviceX, deviceY;
  } cases[] = {
      {"same place", BRect(0, 0, 39, 29), BRect(0, 0, 39, 29), 0, 0, 39, 29, 0, 0},
      {"source left of and above the device", BRect(0, 0, 39, 29), BRect(-10, -5, 29, 24), 10,
       5, 39, 29, 0, 0},
      {"source right of and below the device", BRect(0, 0, 39, 29), BRect(600, 780, 639, 809),
       0, 0, 11, 11, 600, 780},
      {"destination left of and above the bitmap", BRect(-15, -10, 24, 19),
       BRect(100, 100, 139, 129), 0, 0, 24, 19, 115, 110},
      {"destination right of and below the bitmap", BRect(30, 20, 69, 49),
       BRect(100, 100, 139, 129), 30, 20, 39, 29, 100, 100},
      {"destination smaller than the source", BRect(5, 5, 14, 9), BRect(300, 400, 339, 429), 5,
       5, 14, 9, 300, 400},
      {"fractional edges round down", BRect(0.5f, 0.5f, 10.5f, 10.5f),
       BRect(20.9f, 30.9f, 30.9f, 40.9f), 0, 0, 10, 10, 20, 30},
      {"large but finite", BRect(0, 0, 1e6f, 1e6f), BRect(0, 0, 1e6f, 1e6f), 0, 0, 39, 29, 0,
       0},
      {"far outside both", BRect(-5e6f, -5e6f, -4e6f, -4e6f), BRect(-100, -100, -50, -50), 1,
       1, 0, 0, 0, 0},
      {"inverted", BRect(0, 0, 39, 29), BRect(30, 30, 10, 10), 1, 1, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Fresh for each case, so pixels left by an earlier draw cannot pass for this one's.
    Target target;
    // Having nothing to copy is no error: the empty cases answer 0 as well.
    EXPECT_EQ(Draw(&target, c.destination, c.source), 0);
    long wrong = 0;
    for (int y = 0; y < kBitmapHeight; y++)
      for (int x = 0; x < kBitmapWidth; x++) {
        bool inside = x >= c.left && x <= c.right && y >= c.top && y <= c.bottom;
        // Pixels outside the block must still be zero, which catches a copy that writes too far.
        uint32_t expected =
            inside ? expected_pixel(c.deviceX + x - c.left, c.deviceY + y - c.top) : 0;
        if (pixel_at(target.bitmap, x, y) != expected) wrong++;
      }
    EXPECT_EQ(wrong, 0);
  }
}

TEST_F(GsdllDrawTest, UnusableRectanglesAreRefusedAndDrawNothing) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const BRect good(0, 0, 39, 29);
  // NaN in each edge in turn, infinities, and finite values such as 1e30 that no 64-bit integer
  // can hold; the 1e6 of the clipping test is still accepted.
  const BRect bad[] = {BRect(nan, 0, 39, 29), BRect(0, nan, 39, 29), BRect(0, 0, nan, 29),
                       BRect(0, 0, 39, nan),  BRect(-inf, 0, 39, 29), BRect(0, 0, inf, 29),
                       BRect(0, 0, 1e30f, 1e30f), BRect(-1e30f, -1e30f, 39, 29)};
  for (const BRect& rect : bad) {
    SCOPED_TRACE(testing::Message() << rect.left << " " << rect.top << " " << rect.right << " "
                                    << rect.bottom);
    // The other rectangle is a good one each time, so a refusal can only come from the bad one, in
    // either role.
    for (bool asSource : {true, false}) {
      Target target;
      EXPECT_NE(Draw(&target, asSource ? good : rect, asSource ? rect : good), 0);
      const uint8_t* bits = static_cast<const uint8_t*>(target.bitmap.Bits());
      // Looks at every byte, the unused fourth one of each pixel included.
      EXPECT_TRUE(std::all_of(bits, bits + target.bitmap.BitsLength(),
                              [](uint8_t b) { return b == 0; }));
    }
  }
}

TEST_F(GsdllDrawTest, UnknownDevicesAndMissingViewsAreRefused) {
  Target target;
  // Readable memory that is not the device's handle, so the refusal must come from comparing
  // handles and not from a null check.
  char other[16] = {};
  const BRect all(0, 0, 39, 29);
  EXPECT_NE(adapter().draw(nullptr, target.view, all, all), 0);
  EXPECT_NE(adapter().draw(other, target.view, all, all), 0);
  EXPECT_NE(adapter().draw(s_device, nullptr, all, all), 0);
  const uint8_t* bits = static_cast<const uint8_t*>(target.bitmap.Bits());
  EXPECT_TRUE(std::all_of(bits, bits + target.bitmap.BitsLength(),
                          [](uint8_t b) { return b == 0; }));
}

// Outside the fixture because it needs an instance of its own to end; the drawing suite's shared
// one has to be gone by then, as only one can run.
TEST(GsdllDrawAfterExitTest, AnEndedDeviceHasNothingToDraw) {
  ASSERT_EQ(adapter().error, "");
  reset_recording();
  ASSERT_EQ(init_device("-sDEVICE=beos"), 0);
  // Kept past exit on purpose: the draw below passes a handle that was once valid, with a usable
  // view and usable rectangles, so only the ended device can be the reason for refusal.
  char* device = recording().device;
  ASSERT_EQ(adapter().exit(), 0);
  BBitmap bitmap(BRect(0, 0, 9, 9), B_RGB32, true);
  BView* view = new BView(bitmap.Bounds(), "target", B_FOLLOW_ALL, B_WILL_DRAW);
  bitmap.Lock();
  bitmap.AddChild(view);
  EXPECT_NE(adapter().draw(device, view, bitmap.Bounds(), bitmap.Bounds()), 0);
  bitmap.Unlock();
}

}  // namespace
}  // namespace adapter_test
