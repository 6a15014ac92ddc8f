// The scan of a document's first lines for its bounding box and its page count.
#include <string>

#include <gtest/gtest.h>

#include "render/conversion_state.h"
#include "render/document_header.h"

namespace {

// What one scan leaves behind: the header, the two edges it stored in the state, and how far it
// moved the source.
struct Scan {
  DocumentHeader header;
  float by, ty;
  off_t stoppedAt;
};

// Each call has its own state and source, so cases cannot affect one another. The edges start at
// -7 to show whether the scan wrote them, and the position is read while the source still exists.
Scan scan(const std::string& document) {
  BMallocIO source;
  source.Write(document.data(), document.size());
  source.Seek(0, SEEK_SET);
  ConversionState state;
  state.g_in = &source;
  state.g_by = state.g_ty = -7;
  DocumentHeader header = scan_document_header(&state);
  return {header, state.g_by, state.g_ty, source.Position()};
}

std::string lines(int count, const char* ending = "\n") {
  std::string text;
  for (int i = 0; i < count; i++) text += std::string("% filler") + ending;
  return text;
}

// Carries no line end, so that each case can add LF, CR LF or none; a box line without an end is
// expected not to count.
constexpr char kBoxLine[] = "%%BoundingBox: 10 20 110 220";

TEST(DocumentHeaderTest, FindsTheBox) {
  struct Case {
    const char* label;
    std::string document;
    double llx, lly, urx, ury;
  };
  // The box is expected in the document's own coordinates, with no conversion to device rows. CR
  // LF uses up two of the 40 lines, so the 20th such line is the last that can hold the box. Where
  // two boxes are complete the first wins, but one without numbers does not stop the search.
  const Case cases[] = {
      {"mixed case", "%!PS-Adobe-3.0\n%%BoundingBox: 10 20 110 220\n", 10, 20, 110, 220},
      {"lower case", "%!\n%%boundingbox: 10 20 110 220\n", 10, 20, 110, 220},
      {"upper case", "%!\n%%BOUNDINGBOX: 10 20 110 220\n", 10, 20, 110, 220},
      {"no blank after the colon", "%!\n%%BoundingBox:10 20 110 220\n", 10, 20, 110, 220},
      {"carriage returns only", "%!\r%%BoundingBox: 10 20 110 220\r", 10, 20, 110, 220},
      {"on the 40th line", lines(39) + kBoxLine + "\n", 10, 20, 110, 220},
      {"CR LF, on the 20th line", lines(19, "\r\n") + kBoxLine + "\r\n", 10, 20, 110, 220},
      {"a box without its numbers, then one with them",
       "%!\n%%BoundingBox: (atend)\n%%BoundingBox: 10 20 110 220\n", 10, 20, 110, 220},
      {"the first of two boxes", "%!\n%%BoundingBox: 1 2 3 4\n%%BoundingBox: 5 6 7 8\n", 1, 2, 3, 4},
      {"fractions", "%!\n%%BoundingBox: 0.5 0.5 10.2 10.2\n", 0.5, 0.5, 10.2, 10.2},
      // A line is one line however long: its tail is skipped, its head still read.
      {"a good box followed by 2000 blanks",
       std::string("%!\n") + kBoxLine + std::string(2000, ' ') + "\n", 10, 20, 110, 220},
      {"after an overlong line", "%!\n%" + std::string(5000, 'x') + "\n" + kBoxLine + "\n", 10, 20,
       110, 220},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Scan result = scan(c.document);
    // Ends the test at the first case without a box, as the coordinates below would then mean
    // nothing.
    ASSERT_TRUE(result.header.hasBox);
    EXPECT_DOUBLE_EQ(result.header.box.llx, c.llx);
    EXPECT_DOUBLE_EQ(result.header.box.lly, c.lly);
    EXPECT_DOUBLE_EQ(result.header.box.urx, c.urx);
    EXPECT_DOUBLE_EQ(result.header.box.ury, c.ury);
    // The state keeps floats while the header keeps doubles, so the expected value is narrowed
    // before comparing.
    EXPECT_FLOAT_EQ(result.by, (float)c.lly);
    EXPECT_FLOAT_EQ(result.ty, (float)c.ury);
  }
}

TEST(DocumentHeaderTest, NoBoxWhereNoneIsFound) {
  struct Case {
    const char* label;
    std::string document;
  };
  // Lines are counted as in the test above: 20 ended by CR LF use up the whole limit of 40, so a
  // box on the 21st is out of reach. A box also needs all four numbers and has to come before the
  // end of the comments.
  const Case cases[] = {
      {"no box at all", "%!PS\n/x 1 def\nshowpage\n"},
      {"on the 41st line", lines(40) + kBoxLine + "\n"},
      {"CR LF, on the 21st line", lines(20, "\r\n") + kBoxLine + "\r\n"},
      {"after the end of the comments", std::string("%!\n%%EndComments\n") + kBoxLine + "\n"},
      {"after the end of the comments in another case",
       "%!\n%%endcomments\r%%BoundingBox: 1 2 3 4\n"},
      {"a last line without a line end", std::string("%!\n") + kBoxLine},
      // The old scan read the tail of an overlong comment as a line of its own.
      {"in the tail of an overlong comment",
       "%!\n%" + std::string(1100, 'x') + kBoxLine + "\n"},
      {"the box only at the end", "%!\n%%BoundingBox: (atend)\nshowpage\n"},
      {"three numbers", "%!\n%%BoundingBox: 10 20 110\n"},
      {"nothing behind the keyword", "%!\n%%BoundingBox\n"},
      {"empty document", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Scan result = scan(c.document);
    EXPECT_FALSE(result.header.hasBox);
    EXPECT_EQ(result.by, -7);  // untouched
    EXPECT_EQ(result.ty, -7);
  }
}

TEST(DocumentHeaderTest, PageCountComesFromThePagesComment) {
  struct Case {
    const char* label;
    std::string document;
    int32 pages;
  };
  // -1 stands for an unknown count. In "4 1" only the first number is the count. The "(atend)"
  // case expects -1 although a count of 3 follows later, so the scan is not meant to look for it
  // behind the header comments.
  const Case cases[] = {
      {"a count", "%!PS-Adobe-3.0\n%%Pages: 36\n%%EndComments\n", 36},
      {"with the page order behind it", "%!PS-Adobe-2.0\n%%Pages: 4 1\n", 4},
      {"after the box", std::string("%!\n") + kBoxLine + "\n%%Pages: 2\n", 2},
      {"at the end", "%!\n%%Pages: (atend)\n%%EndComments\nshowpage\n%%Pages: 3\n", -1},
      {"none", "%!\nshowpage\n", -1},
      {"after the end of the comments", "%!\n%%EndComments\n%%Pages: 5\n", -1},
      {"not a number", "%!\n%%Pages: many\n", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(scan(c.document).header.pages, c.pages);
  }
}

// A document of binary data, without line ends, is not read to its end for its header.
TEST(DocumentHeaderTest, ScanOfALineEndlessDocumentIsBounded) {
  // 8 << 20 is 8388608 filler bytes, eight times the bound checked below, so a scan that ran to
  // the end would clearly fail.
  Scan result = scan("%!" + std::string(8 << 20, 'x'));
  EXPECT_FALSE(result.header.hasBox);
  // Allows 1048576 bytes plus one, so a scan that reads a single byte beyond the limit before it
  // stops still passes.
  EXPECT_LE(result.stoppedAt, (off_t)(1 << 20) + 1);
}

}  // namespace
