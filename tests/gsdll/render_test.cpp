// Documents through the adapter, against Ghostscript's own command line on the same page: an
// EPS in pieces, a PDF's first page placed by the first line, the anti-aliasing devices, and
// the interpreter's standard streams.
#include <algorithm>

#include <gtest/gtest.h>

#include "adapter_harness.h"
#include "support/test_support.h"

namespace adapter_test {
namespace {

// The display device and the ppmraw device rasterise alike; a channel may differ by a little
// where colours are converted, never more.
constexpr int kTolerance = 2;

class GsdllRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(adapter().error, "");
    reset_recording();
  }
  // The device as the system copies it, at the first page or sync.
  Image Render(const std::string& device, const std::string& firstLine,
               const std::string& document, size_t piece = 32767,
               const std::vector<std::string>& request = {}) {
    reset_recording();
    if (init_device(device, 96, request) != 0) return Image();
    fLast = convert(firstLine, document, piece);
    adapter().exit();
    return recording().snapshot != nullptr ? image_of(*recording().snapshot) : Image();
  }
  Conversion fLast;
};

TEST_F(GsdllRenderTest, DocumentsMatchTheCommandLineWhereverTheFirstLinePutsThem) {
  struct Case {
    const char* file;
    const char* line;
    int dx, dy;  // where the first line moves the page on the device, y down
    size_t piece;
  } cases[] = {
      {"golfer.eps", "0 0 translate\n", 0, 0, 32767},
      {"golfer.eps", "0 0 translate\n", 0, 0, 4096},
      {"golfer.eps", "0 0 translate\n", 0, 0, 1000},
      {"golfer.eps", "-7.000000 66.000000 translate\n", -7, -66, 32767},
      {"text_graphic_image.pdf", "\n", 0, 0, 32767},
      {"text_graphic_image.pdf", "/FirstPage 1 def\n", 0, 0, 32767},
  };
  orvent_test::TempDir scratch;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.file << " " << c.line << " in pieces of " << c.piece);
    std::string path = orvent_test::corpus_file(c.file);
    SKIP_WITHOUT_CORPUS(path);
    Image reference = reference_rendering(path, scratch.path());
    ASSERT_TRUE(reference.Valid());
    Image image = Render("-sDEVICE=beos", c.line, orvent_test::read_file(path), c.piece);
    ASSERT_TRUE(image.Valid()) << "no page or sync reached the callback";
    EXPECT_FALSE(image.Blank());
    EXPECT_EQ(fLast.begin, 0);
    EXPECT_TRUE(std::all_of(fLast.pieces.begin(), fLast.pieces.end(), [](int r) { return r == 0; }));
    EXPECT_EQ(fLast.end, 0);
    EXPECT_EQ(recording().Count(GSDLL_PAGE), 1);
    Difference difference = compare(image, reference, c.dx, c.dy, kTolerance);
    EXPECT_GT(difference.compared, 500L * 700);
    EXPECT_EQ(difference.beyondTolerance, 0) << "largest difference " << difference.largest;
    if (c.dx != 0 || c.dy != 0) {
      EXPECT_GT(compare(image, reference, 0, 0, kTolerance).beyondTolerance, 1000);
    }
  }
}

TEST_F(GsdllRenderTest, PdfSplitInsideItsMagicIsStillAPdf) {
  std::string pdf = orvent_test::corpus_file("text_graphic_image.pdf");
  SKIP_WITHOUT_CORPUS(pdf);
  std::string document = orvent_test::read_file(pdf);
  Image whole = Render("-sDEVICE=beos", "0 0 translate\n", document);
  Image split = Render("-sDEVICE=beos", "0 0 translate\n", document, 2);
  ASSERT_TRUE(whole.Valid());
  ASSERT_TRUE(split.Valid());
  EXPECT_FALSE(split.Blank());
  EXPECT_EQ(compare(split, whole, 0, 0, 0).beyondTolerance, 0);
}

// A PDF's page is the first unless the request names another, as the gs command line does;
// its page count comes first, and pages beyond it give none.
TEST_F(GsdllRenderTest, OnePageOfAManyPagePdfIsRenderedAndItsPagesAreCounted) {
  orvent_test::TempDir scratch;
  std::string pdf = scratch.file("three.pdf");
  // Page N has a square N * 100 points from the left.
  orvent_test::ProgramResult made = orvent_test::run_program(
      {"/usr/bin/gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pdfwrite", "-o", pdf,
       "-c", "1 1 3 { 100 mul 0 100 100 rectfill showpage } for"});
  ASSERT_EQ(made.status, 0) << made.err;
  struct Case {
    std::vector<std::string> request;
    int pages;    // PAGE messages
    int squareX;  // where the page's square is, -1 for no page
  } cases[] = {
      {{}, 1, 100},
      {{"-dFirstPage=2"}, 1, 200},
      {{"-dFirstPage=3", "-dLastPage=3"}, 1, 300},
      {{"-dFirstPage=4"}, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request.empty() ? "page 1" : c.request[0]);
    Image image = Render("-sDEVICE=beos", "\n", orvent_test::read_file(pdf), 32767, c.request);
    EXPECT_EQ(recording().Count(GSDLL_PAGE), c.pages);
    EXPECT_EQ(recording().Count(GSDLL_DOCUMENT_PAGES, 3), 1);
    EXPECT_EQ(recording().First(GSDLL_DOCUMENT_PAGES) < recording().First(GSDLL_PAGE),
              c.pages > 0);
    if (c.squareX < 0) continue;
    ASSERT_TRUE(image.Valid());
    auto at = [&](int x, int y) { return image.rgb[((size_t)y * image.width + x) * 3]; };
    int bottomRow = image.height - 1 - 50;
    EXPECT_EQ(at(c.squareX + 50, bottomRow), 0);
    EXPECT_EQ(at((c.squareX % 300) + 150, bottomRow), 255);
  }
}

// The paper of a document that sets none is one Ghostscript knows by name, else Letter; a
// fitted page takes the resolution that brings it into the rectangle, whichever page the
// document sets and whatever procedures it puts in its page device; a fit needs both of its
// words.
TEST_F(GsdllRenderTest, ThePaperAndTheFitAreTakenFromTheRequest) {
  const std::string unpaged = "%!\n0 0 moveto 10 10 lineto stroke showpage\n";
  const std::string paged = "%!\n<< /PageSize [300 150] >> setpagedevice 0 0 10 10 rectfill showpage\n";
  const std::string installing =
      "%!\n<< /Install {} /PageSize [300 150] >> setpagedevice 0 0 10 10 rectfill showpage\n";
  struct Case {
    const char* label;
    std::vector<std::string> request;
    const std::string* document;
    int width, height;  // 0: refused at the start
  } cases[] = {
      {"no paper", {}, &unpaged, 612, 792},
      {"a paper gs knows", {"-sPAPERSIZE=a6"}, &unpaged, 297, 420},
      {"the last paper named", {"-sPAPERSIZE=a6", "-sPAPERSIZE=a5"}, &unpaged, 420, 595},
      {"a paper gs does not know", {"-sPAPERSIZE=executive"}, &unpaged, 612, 792},
      {"a name that is more than a paper", {"-sPAPERSIZE=a4 -dNOSAFER"}, &unpaged, 612, 792},
      {"a document's own page beside a paper", {"-sPAPERSIZE=a6"}, &paged, 300, 150},
      {"the paper fitted", {"-dFitPage", "-g100x100"}, &unpaged, 77, 100},
      {"a document's page fitted", {"-dFitPage", "-g100x100"}, &paged, 100, 50},
      {"a page fitted up", {"-dFitPage", "-g900x900"}, &paged, 900, 450},
      {"a page whose document sets an Install procedure of its own",
       {"-dFitPage", "-g100x100"}, &installing, 100, 50},
      {"a fit without its rectangle", {"-dFitPage"}, &unpaged, 0, 0},
      {"a rectangle without its fit", {"-g100x100"}, &unpaged, 0, 0},
      {"a rectangle of no pixel", {"-dFitPage", "-g0x100"}, &unpaged, 0, 0},
      {"a rectangle longer than a picture", {"-dFitPage", "-g70000x100"}, &unpaged, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Image image = Render("-sDEVICE=beos", "\n", *c.document, 32767, c.request);
    EXPECT_EQ(image.width, c.width);
    EXPECT_EQ(image.height, c.height);
  }
}

// Text, then a thick diagonal stroke; the text-only devices smooth the first and not the
// second.
constexpr char kTextAndGraphics[] =
    "%!\n/Times-Roman findfont 60 scalefont setfont 20 680 moveto (Smooth) show\n"
    "20 setlinewidth 50 100 moveto 550 400 lineto stroke showpage\n";

// Pixels of a region that are neither black nor white.
long grey_pixels(const Image& image, int top, int bottom) {
  long count = 0;
  for (int y = top; y < bottom; y++)
    for (int x = 0; x < image.width; x++) {
      uint8_t v = image.rgb[((size_t)y * image.width + x) * 3];
      if (v != 0 && v != 255) count++;
    }
  return count;
}

TEST_F(GsdllRenderTest, AntiAliasingFollowsTheDevice) {
  struct Expectation {
    const char* device;
    bool smoothText, smoothGraphics;
  } expectations[] = {
      {"-sDEVICE=beos", false, false},    {"-sDEVICE=bealpha4", true, true},
      {"-sDEVICE=bealpha2", true, true},  {"-sDEVICE=bealpht4", true, false},
      {"-sDEVICE=bealpht2", true, false},
  };
  for (const Expectation& expected : expectations) {
    SCOPED_TRACE(expected.device);
    Image image = Render(expected.device, "0 0 translate\n", kTextAndGraphics);
    ASSERT_TRUE(image.Valid());
    long textGreys = grey_pixels(image, 40, 130);      // the text's rows
    long graphicsGreys = grey_pixels(image, 380, 710);  // the stroke's rows
    EXPECT_EQ(textGreys > 50, expected.smoothText) << textGreys;
    EXPECT_EQ(graphicsGreys > 50, expected.smoothGraphics) << graphicsGreys;
  }
}

TEST_F(GsdllRenderTest, InterpreterOutputAndInputGoThroughTheCallback) {
  ASSERT_EQ(init_device("-sDEVICE=beos"), 0);
  recording().stdinReply = "typed";
  Conversion run = convert(
      "0 0 translate\n",
      "%!\n(said) print flush\n"
      "(%stdin) (r) file 5 string readstring pop (heard:) print print flush\n"
      // Held back by the interpreter until it ends.
      "(unflushed) print (%stderr) (w) file (warned) writestring\n");
  EXPECT_EQ(run.end, 0);
  EXPECT_EQ(recording().output.find("unflushed"), std::string::npos) << recording().output;
  EXPECT_EQ(adapter().exit(), 0);
  EXPECT_NE(recording().output.find("said"), std::string::npos) << recording().output;
  EXPECT_NE(recording().output.find("heard:typed"), std::string::npos) << recording().output;
  EXPECT_NE(recording().output.find("unflushed"), std::string::npos) << recording().output;
  EXPECT_NE(recording().output.find("warned"), std::string::npos) << recording().output;
  EXPECT_GE(recording().stdinRequests, 1);
  // The device's close is the last word of the instance.
  ASSERT_FALSE(recording().events.empty());
  EXPECT_EQ(recording().events.back().message, GSDLL_DEVICE);
  EXPECT_EQ(recording().events.back().count, 0u);
}

TEST_F(GsdllRenderTest, ASyncEndsEveryConversionAndAPageComesWhileItsPixelsAreThere) {
  // Two pages: the system copies at the first page, which must hold the first page's mark.
  Image image = Render("-sDEVICE=beos", "0 0 translate\n",
                       "%!\n0 0 100 100 rectfill showpage 200 200 100 100 rectfill showpage\n");
  ASSERT_TRUE(image.Valid());
  EXPECT_EQ(recording().Count(GSDLL_PAGE), 2);
  EXPECT_EQ(recording().Count(GSDLL_SYNC), 1);
  EXPECT_GT(recording().First(GSDLL_SYNC), recording().First(GSDLL_PAGE));
  auto at = [&](int x, int y) { return image.rgb[((size_t)y * image.width + x) * 3]; };
  EXPECT_EQ(at(50, 791 - 50), 0);     // first page's square
  EXPECT_EQ(at(250, 791 - 250), 255);  // the second page's is not there
  // Without showpage the sync at the end is what reaches the system.
  Image unshown = Render("-sDEVICE=beos", "0 0 translate\n", "%!\n0 0 100 100 rectfill\n");
  ASSERT_TRUE(unshown.Valid());
  EXPECT_EQ(recording().Count(GSDLL_PAGE), 0);
  EXPECT_EQ(unshown.rgb[((size_t)(791 - 50) * 612 + 50) * 3], 0);
}

}  // namespace
}  // namespace adapter_test
