// The picture limit and --size act on the page that is rendered: the page the document sets
// (a PDF page's MediaBox, a PostScript setpagedevice), the system's paper for one that sets
// none, or the bounding box; a page is refused only where its own pixels pass the limit, and
// a fitted picture is the page the document sets, scaled into the rectangle in one run. At a
// resolution other than 72, the box is the %%HiResBoundingBox, as gs -dEPSCrop takes it.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "reference_render.h"
#include "render/render_request.h"
#include "render_fixture.h"
#include "support/counting_sink.h"

namespace {

using orvent_test::TempDir;

class PageFrameTest : public testing::Test {
 protected:
  void SetUp() override { set_antialiasing(0, 0); }
  void TearDown() override { unsetenv("ORVENT_MAX_PIXELS"); }

  // A one-page PDF of the page size given, made by gs, with a frame drawn along its edges.
  std::string MakePdf(const std::string& name, double width, double height) {
    std::string ps = fScratch.file(name + ".ps"), pdf = fScratch.file(name + ".pdf");
    char page[256];
    snprintf(page, sizeof(page),
             "%%!PS\n<< /PageSize [%g %g] >> setpagedevice\n4 setlinewidth 2 2 %g %g rectstroke\n"
             "/Helvetica 20 selectfont 10 30 moveto (A page) show showpage\n",
             width, height, width - 4, height - 4);
    orvent_test::write_file(ps, page);
    orvent_test::ProgramResult made = orvent_test::run_program(
        {"/usr/bin/gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pdfwrite", "-o", pdf, ps});
    EXPECT_EQ(made.status, 0) << made.err;
    return pdf;
  }

  TempDir fScratch;
};

BMessage asking(float resolution, BRect fit = BRect()) {
  BMessage extension;
  if (resolution != 0) extension.AddFloat(kResolutionField, resolution);
  if (fit.IsValid()) extension.AddRect(kBitmapRectField, fit);
  return extension;
}

// Ours against gs at the resolution given.
void expect_as_gs(const std::string& path, const std::string& stream, double resolution) {
  Picture ours;
  ASSERT_TRUE(picture_of_stream(stream, &ours));
  EXPECT_TRUE(is_ghostscripts(path, ours, 1, resolution));
}

std::string over_the_limit(long width, long height, const char* limit = "100000000") {
  return "Orvent: A picture of " + std::to_string(width) + " by " + std::to_string(height) +
         " pixels is over the limit of " + limit + " pixels, and 65535 on a side "
         "(ORVENT_MAX_PIXELS)\n";
}

// An A6 page at 2000 dots per inch is 96 million pixels, within the limit, though the Letter
// page the interpreter starts with is not; an A3 page at 1100 is over it, and is refused with
// its own size. Each document is refused only for its own page.
TEST_F(PageFrameTest, APageIsRefusedOnlyWhereItsOwnPixelsPassTheLimit) {
  std::string a6 = MakePdf("a6", 297.64, 419.53);
  std::string a3 = MakePdf("a3", 842, 1191);
  std::string square = MakePdf("square", 533, 533);
  struct Case {
    const char* label;
    std::string document;  // a path, or PostScript itself
    float resolution;
    status_t status;
    int width, height;    // of the picture made
    std::string message;  // of a refusal
  };
  const Case cases[] = {
      {"an A6 PDF at 2000 dpi", a6, 2000, B_OK, 8268, 11654, ""},
      {"an A3 PDF at 1100 dpi", a3, 1100, B_BUFFER_OVERFLOW, 0, 0, over_the_limit(12864, 18196)},
      {"a 533-point square PDF at 10000 dpi", square, 10000, B_BUFFER_OVERFLOW, 0, 0,
       over_the_limit(74028, 74028)},
      {"a small page of a PostScript document's own at 2000 dpi",
       "%!PS\n<< /PageSize [100 60] >> setpagedevice 0 0 50 50 rectfill showpage\n", 2000, B_OK,
       2778, 1667, ""},
      {"a larger page after a small one refused",
       "%!PS\n<< /PageSize [100 60] >> setpagedevice << /PageSize [800 800] >> setpagedevice "
       "0 0 50 50 rectfill showpage\n",
       2000, B_BUFFER_OVERFLOW, 0, 0, over_the_limit(22222, 22222)},
      {"a refused page, then one within the limit",
       "%!PS\n<< /PageSize [800 800] >> setpagedevice << /PageSize [100 60] >> setpagedevice "
       "0 0 50 50 rectfill showpage\n",
       2000, B_OK, 2778, 1667, ""},
      {"the paper of a document that sets none", "%!PS\n0 0 50 50 rectfill showpage\n", 2000,
       B_BUFFER_OVERFLOW, 0, 0, over_the_limit(17000, 22000)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    bool path = c.document[0] == '/';
    std::string bytes = path ? orvent_test::read_file(c.document) : c.document;
    BMallocIO in;
    in.Write(bytes.data(), bytes.size());
    orvent_test::CountingSink out;
    BMessage extension = asking(c.resolution);
    testing::internal::CaptureStderr();
    status_t status = Translate(&in, nullptr, &extension, 0, &out);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, c.status) << err;
    if (c.status != B_OK) {
      EXPECT_EQ(err, c.message);
      EXPECT_EQ(out.fTaken, 0);
      continue;
    }
    EXPECT_EQ(err, "");
    EXPECT_EQ(out.Width(), c.width);
    EXPECT_EQ(out.Height(), c.height);
    EXPECT_EQ(out.fTaken, 32 + 4 * (off_t)c.width * c.height);
  }
}

// Under a tighter limit, the A6 page is drawn as gs draws it at a resolution at which the
// system's paper would be refused.
TEST_F(PageFrameTest, APageWithinTheLimitIsGhostscriptsWhereTheStartingPaperIsNot) {
  std::string a6 = MakePdf("a6", 297.64, 419.53);
  setenv("ORVENT_MAX_PIXELS", "2000000", 1);
  for (const std::string& document :
       {a6, fScratch.file("a6.ps")}) {
    SCOPED_TRACE(document);
    BMessage extension = asking(280);
    std::string stream;
    Rendered rendered = render_telling(orvent_test::read_file(document), &extension);
    ASSERT_EQ(rendered.status, B_OK) << rendered.err;
    expect_as_gs(document, rendered.stream, 280);
  }
}

// A PostScript document whose %%BoundingBox is not its page, as enscript's landscape output
// is: the page it sets is the picture, and --size fits that page, in one rendering.
void expect_fitted_page(const std::string& path, BRect rect, double pageWidth,
                        double pageHeight) {
  BMessage extension = asking(0, rect);
  std::string stream;
  ASSERT_EQ(render_file(path, &stream, &extension), B_OK);
  EXPECT_TRUE(is_fitted_page(path, stream, rect.Width() + 1, rect.Height() + 1, pageWidth,
                             pageHeight));
}

TEST_F(PageFrameTest, SizeFitsThePageADocumentSetsWhereItsBoxIsAnother) {
  // As enscript -r writes it: a box inside the page, an A4 page set by setpagedevice, the
  // text turned.
  std::string fixture = fScratch.file("landscape.ps");
  orvent_test::write_file(fixture,
                          "%!PS-Adobe-3.0\n%%BoundingBox: 18 36 577 806\n%%Orientation: Landscape\n"
                          "%%EndComments\n<< /PageSize [595 842] >> setpagedevice\n"
                          "90 rotate 0 -595 translate /Courier 24 selectfont\n"
                          "40 500 moveto (A landscape page) show 36 18 770 559 rectstroke "
                          "showpage\n");
  for (BRect rect : {BRect(0, 0, 799, 599), BRect(0, 0, 99, 999), BRect(0, 0, 1999, 199)}) {
    SCOPED_TRACE(testing::Message() << rect.Width() + 1 << " x " << rect.Height() + 1);
    expect_fitted_page(fixture, rect, 595, 842);
  }
  if (access("/usr/bin/enscript", X_OK) != 0) GTEST_SKIP() << "enscript is not installed";
  std::string text = fScratch.file("lines.txt"), enscripted = fScratch.file("enscript.ps");
  std::string lines;
  for (int i = 1; i <= 60; i++) lines += "line " + std::to_string(i) + " of a landscape listing\n";
  orvent_test::write_file(text, lines);
  orvent_test::ProgramResult made =
      orvent_test::run_program({"/usr/bin/enscript", "-q", "-r", "-M", "A4", "-o", enscripted, text});
  ASSERT_EQ(made.status, 0) << made.err;
  expect_fitted_page(enscripted, BRect(0, 0, 799, 599), 595, 842);
}

// Fitted: a PDF page, a page a PostScript document sets, each in the rectangle; a page smaller
// than the rectangle is scaled up.
TEST_F(PageFrameTest, SizeFitsEachKindOfPage) {
  std::string small = MakePdf("small", 144, 72);
  expect_fitted_page(small, BRect(0, 0, 99, 99), 144, 72);
  expect_fitted_page(small, BRect(0, 0, 999, 999), 144, 72);
  std::string a6 = MakePdf("a6", 297.64, 419.53);
  expect_fitted_page(fScratch.file("a6.ps"), BRect(0, 0, 199, 199), 297.64, 419.53);
}

// At 72 dots per inch the whole-point box is the picture, as it always was; at any other
// resolution the %%HiResBoundingBox, as gs -dEPSCrop crops to it, also where the picture is
// fitted into a rectangle.
TEST_F(PageFrameTest, TheHiResBoxFramesThePictureAtOtherResolutions) {
  std::string eps = fScratch.file("hires.eps");
  orvent_test::write_file(eps,
                          "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 10 20 111 81\n"
                          "%%HiResBoundingBox: 10.4 20.3 110.6 80.2\n%%EndComments\n"
                          "0.2 setgray 10.4 20.3 100.2 59.9 rectfill\n"
                          "1 0 0 setrgbcolor 12 22 moveto 108 78 lineto 3 setlinewidth stroke\n"
                          "showpage\n");
  BMessage plain;
  std::string stream;
  ASSERT_EQ(render_file(eps, &stream, &plain), B_OK);
  Picture whole;
  ASSERT_TRUE(picture_of_stream(stream, &whole));
  EXPECT_EQ(whole.width, 101);
  EXPECT_EQ(whole.height, 61);
  for (float resolution : {150.f, 300.f, 33.3f}) {
    SCOPED_TRACE(resolution);
    BMessage extension = asking(resolution);
    ASSERT_EQ(render_file(eps, &stream, &extension), B_OK);
    expect_as_gs(eps, stream, resolution);
  }
  BMessage fitted = asking(0, BRect(0, 0, 399, 399));
  ASSERT_EQ(render_file(eps, &stream, &fitted), B_OK);
  expect_as_gs(eps, stream, 72 * 400 / 100.2);
}

}  // namespace
