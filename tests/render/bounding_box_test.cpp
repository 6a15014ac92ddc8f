// The bounding-box scan over the first lines of a document, on a 612 x 792 device.
#include <string>

#include <gtest/gtest.h>

#include "render/bounding_box.h"
#include "render/conversion_state.h"

namespace {

struct Scan {
  BRect box;
  float by, ty;
};

// Feeds the document to get_bounding_box() through the globals it works on. The Seek is needed
// because writing leaves the position at the end. Both edges start at -7, which no case uses as a
// coordinate, so a scan that does not write them can be told apart. g_in is cleared before the
// local source goes away.
Scan scan(const std::string& document) {
  BMallocIO source;
  source.Write(document.data(), document.size());
  source.Seek(0, SEEK_SET);
  g_in = &source;
  g_frame = BRect(0, 0, 611, 791);
  g_by = g_ty = -7;
  BRect box = get_bounding_box();
  g_in = nullptr;
  return {box, g_by, g_ty};
}

std::string lines(int count, const char* ending = "\n") {
  std::string text;
  for (int i = 0; i < count; i++) text += std::string("% filler") + ending;
  return text;
}

const BRect kPage(0, 0, 611, 791);
// The box 10 20 110 220 on a page 792 high, with y counted downwards: the top is 792 - 220 = 572,
// the right edge 10 + 100 - 1 = 109 and the bottom 572 + 200 - 1 = 771.
const BRect kExample(10, 572, 109, 771);

TEST(BoundingBoxTest, FindsTheBoxAndPlacesItsTopEdgeOnTheFirstRow) {
  struct Case {
    const char* label;
    std::string document;
    BRect box;
  };
  // These cases and those of the next test pin the limit at 40 line ends, where CR LF counts as
  // two: 19 such lines use up 38, which leaves room for the box, while 20 use up all 40. The
  // fractions follow the same sum as kExample: 792 - 10.2 = 781.8 for the top and 10.2 - 1 = 9.2
  // for the right edge.
  const Case cases[] = {
      {"mixed case", "%!PS-Adobe-3.0\n%%BoundingBox: 10 20 110 220\n", kExample},
      {"lower case", "%!\n%%boundingbox: 10 20 110 220\n", kExample},
      {"upper case", "%!\n%%BOUNDINGBOX: 10 20 110 220\n", kExample},
      {"no blank after the colon", "%!\n%%BoundingBox:10 20 110 220\n", kExample},
      {"carriage returns only", "%!\r%%BoundingBox: 10 20 110 220\r", kExample},
      {"on the 40th line", lines(39) + "%%BoundingBox: 10 20 110 220\n", kExample},
      {"CR LF, on the 20th line", lines(19, "\r\n") + "%%BoundingBox: 10 20 110 220\r\n", kExample},
      {"a box without its numbers, then one with them",
       "%!\n%%BoundingBox: (atend)\n%%BoundingBox: 10 20 110 220\n", kExample},
      {"fractions", "%!\n%%BoundingBox: 0.5 0.5 10.2 10.2\n", BRect(0.5f, 781.8f, 9.2f, 790.5f)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Scan result = scan(c.document);
    EXPECT_FLOAT_EQ(result.box.left, c.box.left);
    EXPECT_FLOAT_EQ(result.box.top, c.box.top);
    EXPECT_FLOAT_EQ(result.box.right, c.box.right);
    EXPECT_FLOAT_EQ(result.box.bottom, c.box.bottom);
  }
  Scan example = scan("%!\n%%BoundingBox: 10 20 110 220\n");
  // The globals keep the document's own lower and upper y, not flipped to device rows.
  EXPECT_EQ(example.by, 20);
  EXPECT_EQ(example.ty, 220);
}

TEST(BoundingBoxTest, WholePageWhereNoBoxIsFound) {
  struct Case {
    const char* label;
    std::string document;
  };
  // In the overlong case the comment has 28 characters, so with 1000 blanks the line comes to
  // 1028.
  const Case cases[] = {
      {"no box at all", "%!PS\n/x 1 def\nshowpage\n"},
      {"on the 41st line", lines(40) + "%%BoundingBox: 10 20 110 220\n"},
      {"CR LF, on the 21st line", lines(20, "\r\n") + "%%BoundingBox: 10 20 110 220\r\n"},
      {"after the end of the comments", "%!\n%%EndComments\n%%BoundingBox: 10 20 110 220\n"},
      {"after the end of the comments in another case", "%!\n%%endcomments\r%%BoundingBox: 1 2 3 4\n"},
      {"a last line without a line end", "%!\n%%BoundingBox: 10 20 110 220"},
      {"a line of more than 1022 characters",
       "%!\n%%BoundingBox: 10 20 110 220" + std::string(1000, ' ') + "\n"},
      {"the box only at the end", "%!\n%%BoundingBox: (atend)\nshowpage\n"},
      {"three numbers", "%!\n%%BoundingBox: 10 20 110\n"},
      {"nothing behind the keyword", "%!\n%%BoundingBox\n"},
      {"empty document", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Scan result = scan(c.document);
    EXPECT_EQ(result.box, kPage);
    EXPECT_EQ(result.by, -7);  // untouched
    EXPECT_EQ(result.ty, -7);
  }
}

// A run of 1023 bytes without a line end is dropped, and the next attempt goes on after it.
TEST(BoundingBoxTest, OverlongRunIsSkippedAndTheScanGoesOn) {
  Scan result = scan(std::string(1023, 'x') + "%%BoundingBox: 10 20 110 220\n");
  EXPECT_EQ(result.box, kExample);
}

}  // namespace
