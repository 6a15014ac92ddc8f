// Views drawing in software into a bitmap: what is filled, where text lands, what is clipped.
#include <gtest/gtest.h>

#include <Bitmap.h>
#include <View.h>

#include "kit_ui/picture_file.h"

using kit_ui_test::block_of;
using kit_ui_test::count_dark_pixels;
using kit_ui_test::count_pixels_unlike;

namespace {

constexpr rgb_color kWhite = {255, 255, 255, 255};
constexpr rgb_color kRed = {255, 0, 0, 255};

// Runs a given function as its Draw hook. It is a plain function pointer, so the painting code
// cannot capture variables; with nullptr the view shows only its view colour.
class Painter : public BView {
 public:
  Painter(BRect frame, void (*paint)(BView*)) : BView(frame, "painter", B_FOLLOW_ALL, B_WILL_DRAW), fPaint(paint) {}
  void Draw(BRect) override {
    if (fPaint != nullptr) fPaint(this);
  }

 private:
  void (*fPaint)(BView*);
};

const uint8* pixel(const BBitmap& bitmap, int x, int y) {
  // B_RGB32 takes four bytes for each pixel in the order blue, green, red, unused, so index 0 of
  // the result is blue and 1 is green. Rows are stepped by BytesPerRow, which may include padding.
  return static_cast<const uint8*>(bitmap.Bits()) + y * bitmap.BytesPerRow() + x * 4;
}

}  // namespace

TEST(ViewDrawing, PanelBackgroundIsThePlatformGrey) {
  rgb_color panel = ui_color(B_PANEL_BACKGROUND_COLOR);
  EXPECT_EQ(panel.red, 216);
  EXPECT_EQ(panel.green, 216);
  EXPECT_EQ(panel.blue, 216);
}

TEST(ViewDrawing, TreeFillsEachViewWithItsColourAndClipsChildrenToParents) {
  BBitmap bitmap(BRect(0, 0, 29, 29), B_RGB32, true);
  // A child's frame is relative to its parent. The parent starts at 5 and the child at 5 inside
  // it, so the child begins at bitmap pixel (10, 10) and is cut off at the parent's edge, 14.
  BView* parent = new Painter(BRect(5, 5, 14, 14), nullptr);
  parent->SetViewColor(kRed);
  // The child reaches past its parent; only the part inside the parent may be painted.
  BView* child = new Painter(BRect(5, 5, 30, 30), [](BView* view) {
    view->SetHighColor(0, 0, 255);
    // Deliberately far larger than the view on every side, so that only clipping can keep the blue
    // inside.
    view->FillRect(BRect(-100, -100, 100, 100));
  });
  // No background is filled for the child, so the blue pixels can come only from its Draw hook.
  child->SetViewColor(B_TRANSPARENT_COLOR);
  parent->AddChild(child);
  bitmap.AddChild(parent);
  parent->DrawTree(parent->Bounds());
  auto block = block_of(bitmap);
  // Columns 5 to 9 lie left of the child, so they must still show the parent's red.
  EXPECT_EQ(count_pixels_unlike(block, BRect(5, 5, 9, 14), kRed), 0) << "parent's own part";
  EXPECT_EQ(count_pixels_unlike(block, BRect(10, 10, 14, 14), rgb_color{0, 0, 255, 255}), 0);
  // Nothing outside the parent: those pixels keep the bitmap's zeroes.
  EXPECT_EQ(count_pixels_unlike(block, BRect(15, 0, 29, 29), rgb_color{0, 0, 0, 255}), 0);
  EXPECT_EQ(count_pixels_unlike(block, BRect(0, 15, 29, 29), rgb_color{0, 0, 0, 255}), 0);
}

TEST(ViewDrawing, LinesIncludeBothEndsAndRectanglesTheirEdges) {
  BBitmap bitmap(BRect(0, 0, 19, 19), B_RGB32, true);
  BView* view = new Painter(BRect(0, 0, 19, 19), [](BView* v) {
    v->SetHighColor(0, 0, 0);
    v->StrokeLine(BPoint(2, 2), BPoint(6, 6));
    v->StrokeRect(BRect(10, 10, 15, 13));
  });
  bitmap.AddChild(view);
  view->DrawTree(view->Bounds());
  auto block = block_of(bitmap);
  for (int i = 2; i <= 6; i++) EXPECT_EQ(pixel(bitmap, i, i)[0], 0) << i;
  // One step past the line's end, the view's default white background must be untouched.
  EXPECT_EQ(pixel(bitmap, 7, 7)[0], 255);
  // The outline is 6 wide and 4 high: two full rows of 6, plus 2 pixels on each side between them,
  // make 16. Corners are counted once.
  EXPECT_EQ(count_dark_pixels(block, BRect(10, 10, 15, 13)), 2 * 6 + 2 * 2);
  EXPECT_EQ(count_dark_pixels(block, BRect(11, 11, 14, 12)), 0) << "a stroked rectangle is hollow";
}

// Text is drawn anti-aliased from its baseline: dark pixels above it within the string's
// width, some grey edge pixels, and nothing far from it.
TEST(ViewDrawing, TextIsAntiAliasedAndSitsOnItsBaseline) {
  BBitmap bitmap(BRect(0, 0, 119, 39), B_RGB32, true);
  BView* view = new Painter(BRect(0, 0, 119, 39), [](BView* v) {
    v->SetFont(be_bold_font);
    v->DrawString("Orvent", BPoint(10, 20));
  });
  bitmap.AddChild(view);
  view->DrawTree(view->Bounds());
  float width = be_bold_font->StringWidth("Orvent");
  // The two limits also keep the areas below within the bitmap: at most 12 + 70 = 82 of its 120
  // columns.
  ASSERT_GT(width, 30);
  ASSERT_LT(width, 70);
  auto block = block_of(bitmap);
  // Reaches from 12 pixels above the baseline at y 20 down to it, across the measured width of the
  // string.
  BRect ink(10, 20 - 12, 10 + width, 20);
  EXPECT_GT(count_dark_pixels(block, ink), 40);
  EXPECT_EQ(count_pixels_unlike(block, BRect(0, 23, 119, 39), kWhite), 0) << "below the baseline";
  EXPECT_EQ(count_pixels_unlike(block, BRect(12 + width, 0, 119, 39), kWhite), 0);
  // Takes the pixels that are not white and subtracts those dark at a limit of 200. What remains
  // are the light greys of blended edges.
  int grey = count_pixels_unlike(block, ink, kWhite) - count_dark_pixels(block, ink, 200);
  EXPECT_GT(grey, 5) << "edges are blended, not jagged";
  kit_ui_test::write_png(kit_ui_test::artefact_path("kit-text.png"), block);
}

TEST(ViewDrawing, PlainAndBoldFacesDiffer) {
  EXPECT_GT(be_bold_font->StringWidth("Anti-Aliasing"), be_plain_font->StringWidth("Anti-Aliasing"));
  EXPECT_STREQ(be_plain_font->Family(), "DejaVu Sans");
  EXPECT_STREQ(be_bold_font->Style(), "Bold");
  font_height height;
  be_plain_font->GetHeight(&height);
  EXPECT_LE(height.ascent + height.descent, 16) << "a line must fit the 16-pixel pitch";
}

// B_OP_COPY blends the text's edges with the low colour, B_OP_OVER with what is drawn.
TEST(ViewDrawing, CopyBlendsWithLowColourOverBlendsWithBackground) {
  for (drawing_mode mode : {B_OP_COPY, B_OP_OVER}) {
    BBitmap bitmap(BRect(0, 0, 59, 19), B_RGB32, true);
    // Static because the lambda has to convert to a plain function pointer and so cannot capture
    // mode. It is assigned anew in each round, before the drawing.
    static drawing_mode chosen;
    chosen = mode;
    BView* view = new Painter(BRect(0, 0, 59, 19), [](BView* v) {
      v->SetDrawingMode(chosen);
      v->SetLowColor(255, 255, 255);
      v->DrawString("Wow", BPoint(2, 15));
    });
    view->SetViewColor(kRed);
    bitmap.AddChild(view);
    view->DrawTree(view->Bounds());
    // Counts pixels with both blue and green above 100. Pure red has 0 in both, and so does any
    // mix of red with the black text. Half black and half white gives about 127 in each, so only
    // blending with the low colour is counted.
    int whitish = 0;
    for (int y = 0; y < 20; y++)
      for (int x = 0; x < 60; x++)
        if (pixel(bitmap, x, y)[0] > 100 && pixel(bitmap, x, y)[1] > 100) whitish++;
    if (mode == B_OP_COPY)
      EXPECT_GT(whitish, 0) << "copy edges mix with the white low colour";
    else
      EXPECT_EQ(whitish, 0) << "over edges mix with the red below";
  }
}
