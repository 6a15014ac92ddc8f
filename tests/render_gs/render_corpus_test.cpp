// Documents from other programs, rendered by the real Ghostscript through the adapter and
// compared with Ghostscript's own command line at its defaults: the page asked for, at its
// own size (the box of an EPS file), at the resolution asked for.
#include <string.h>

#include <cmath>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "reference_render.h"
#include "render/render_request.h"
#include "render_fixture.h"

namespace {

using orvent_test::corpus_file;

struct CorpusPage {
  const char* name;
  int page;
  double resolution;
  int width, height;  // of our picture at 72 dpi, where the case pins it; 0 for any
};

const CorpusPage kCorpus[] = {
    {"golfer.eps", 1, 72, 570, 695},
    {"ridt91.eps", 1, 72, 380, 200},
    {"gnuplot-sinc.eps", 1, 72, 360, 252},
    {"colorcir.ps", 1, 72, 612, 792},
    {"escher.ps", 1, 72, 612, 792},
    {"snowflak.ps", 1, 72, 612, 792},
    {"alphabet.ps", 1, 72, 612, 792},
    {"waterfal.ps", 1, 72, 612, 792},
    // Its own A4, with its running header at the top.
    {"groff-ls-man.ps", 1, 72, 595, 842},
    {"groff-ls-man.ps", 3, 72, 595, 842},
    {"text_graphic_image.pdf", 1, 72, 612, 792},
    // Landscape, whole.
    {"gnuplot-landscape.pdf", 1, 72, 792, 612},
    {"libtasn1-manual.pdf", 30, 72, 612, 792},
    {"golfer.eps", 1, 150, 0, 0},
    {"groff-ls-man.ps", 2, 150, 0, 0},
    {"gnuplot-landscape.pdf", 1, 150, 0, 0},
    {"ridt91.eps", 1, 33.3, 0, 0},
};


class RenderCorpusTest : public testing::Test {
 protected:
  void SetUp() override { set_antialiasing(0, 0); }
};

BMessage request(int page, double resolution) {
  BMessage extension;
  extension.AddInt32(kDocumentIndexField, page);
  if (resolution != kDefaultResolution) extension.AddFloat(kResolutionField, (float)resolution);
  return extension;
}

TEST_F(RenderCorpusTest, EachPageIsAsGhostscriptRendersItAtItsDefaults) {
  for (const CorpusPage& c : kCorpus) {
    SCOPED_TRACE(testing::Message() << c.name << ", page " << c.page << " at " << c.resolution);
    std::string path = corpus_file(c.name);
    SKIP_WITHOUT_CORPUS(path);
    BMessage extension = request(c.page, c.resolution);
    std::string stream;
    ASSERT_EQ(render_file(path, &stream, &extension), B_OK);
    Picture ours;
    ASSERT_TRUE(picture_of_stream(stream, &ours)) << "not a bitmap stream with opaque pixels";
    if (c.width != 0) {
      EXPECT_EQ(ours.width, c.width);
      EXPECT_EQ(ours.height, c.height);
    }
    EXPECT_TRUE(is_ghostscripts(path, ours, c.page, c.resolution));
    // Not blank: the documents all draw something.
    Picture white = ours;
    std::fill(white.rgb.begin(), white.rgb.end(), 255);
    EXPECT_GT(compare(ours, white, 0).differing, (size_t)(ours.width * ours.height / 200));
  }
}

// A box wider or taller than a letter page is the picture whole: nothing stays black from
// beyond the page the device would have had.
TEST_F(RenderCorpusTest, BoxesLargerThanALetterPageAreWhole) {
  struct Box {
    int width, height;
  };
  for (Box box : {Box{1000, 200}, Box{200, 1000}, Box{1300, 1300}}) {
    SCOPED_TRACE(testing::Message() << box.width << " x " << box.height);
    std::string document = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 " +
                           std::to_string(box.width) + " " + std::to_string(box.height) +
                           "\n%%EndComments\n1 0 0 setrgbcolor 0 0 " + std::to_string(box.width) +
                           " " + std::to_string(box.height) + " rectfill showpage\n";
    std::string stream;
    ASSERT_EQ(render_bytes(document, &stream), B_OK);
    Picture ours;
    ASSERT_TRUE(picture_of_stream(stream, &ours));
    ASSERT_EQ(ours.width, box.width);
    ASSERT_EQ(ours.height, box.height);
    Picture red = ours;
    for (size_t i = 0; i < red.rgb.size(); i += 3) red.rgb[i] = 255, red.rgb[i + 1] = red.rgb[i + 2] = 0;
    EXPECT_EQ(compare(ours, red, 0).differing, 0u);
  }
}

struct CountCase {
  const char* name;
  int page;
  status_t status;
  int32 count;  // told back; -2 for nothing told
  const char* message;
};

// The page beyond the count fails, says so and writes nothing; the count is told back where
// it can be known.
TEST_F(RenderCorpusTest, TheCountIsToldAndAPageBeyondItFails) {
  const CountCase cases[] = {
      {"libtasn1-manual.pdf", 1, B_OK, 36, ""},
      {"libtasn1-manual.pdf", 37, B_BAD_INDEX, 36,
       "Orvent: There is no page 37: the document has 36 pages\n"},
      {"gnuplot-landscape.pdf", 2, B_BAD_INDEX, 1,
       "Orvent: There is no page 2: the document has 1 page\n"},
      {"groff-ls-man.ps", 4, B_OK, 4, ""},
      {"groff-ls-man.ps", 5, B_BAD_INDEX, 4,
       "Orvent: There is no page 5: the document has 4 pages\n"},
      // No comment tells a count, and the document did not run past its page.
      {"colorcir.ps", 1, B_OK, -2, ""},
      {"colorcir.ps", 2, B_BAD_INDEX, 1, "Orvent: There is no page 2: the document has 1 page\n"},
  };
  for (const CountCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << ", page " << c.page);
    std::string path = corpus_file(c.name);
    SKIP_WITHOUT_CORPUS(path);
    BMessage extension = request(c.page, kDefaultResolution);
    auto [status, stream, err] = render_telling(orvent_test::read_file(path), &extension);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(err, c.message);
    int32 count = -2;
    extension.FindInt32(kDocumentCountField, &count);
    EXPECT_EQ(count, c.count);
    if (c.status != B_OK) {
      EXPECT_EQ(stream, "");
    }
  }
}

// Identify tells the count too, when it is asked in an extension message: a PDF's own, a
// PostScript document's comment, or else the pages the document makes when it is run to its
// end (one, for a document that only draws).
TEST_F(RenderCorpusTest, IdentifyTellsTheCountWhenAsked) {
  struct Case {
    const char* name;      // in the corpus, or
    const char* document;  // the document itself
    int32 count;
  };
  const Case cases[] = {
      {"libtasn1-manual.pdf", nullptr, 36},
      {"groff-ls-man.ps", nullptr, 4},
      {"text_graphic_image.pdf", nullptr, 1},
      {"colorcir.ps", nullptr, 1},
      {nullptr, "%!PS\nshowpage showpage showpage\n", 3},
      {nullptr, "%!PS\n0 0 10 10 rectfill\n", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name != nullptr ? c.name : c.document);
    std::string document = c.document != nullptr ? c.document : "";
    if (c.name != nullptr) {
      std::string path = corpus_file(c.name);
      SKIP_WITHOUT_CORPUS(path);
      document = orvent_test::read_file(path);
    }
    BMallocIO in;
    in.Write(document.data(), document.size());
    BMessage extension;
    translator_info info = {};
    testing::internal::CaptureStderr();
    ASSERT_EQ(Identify(&in, nullptr, &extension, &info, 0), B_OK);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    int32 told = -1;
    EXPECT_EQ(extension.FindInt32(kDocumentCountField, &told), B_OK);
    EXPECT_EQ(told, c.count);
  }
}

// A document that only draws has that drawing for its one page, and no second page.
TEST_F(RenderCorpusTest, ADocumentThatOnlyDrawsHasOnePage) {
  const std::string document = "%!PS\n0 0 10 10 rectfill\n";
  BMessage first = request(1, kDefaultResolution);
  EXPECT_EQ(render_telling(document, &first).status, B_OK);
  BMessage second = request(2, kDefaultResolution);
  auto [status, stream, err] = render_telling(document, &second);
  EXPECT_EQ(status, B_BAD_INDEX);
  EXPECT_EQ(err, "Orvent: There is no page 2: the document has 1 page\n");
  EXPECT_EQ(stream, "");
  int32 count = -2;
  second.FindInt32(kDocumentCountField, &count);
  EXPECT_EQ(count, 1);
}

// A PDF page is reached without interpreting the pages before it, and each page is its own.
TEST_F(RenderCorpusTest, EachPdfPageIsItsOwn) {
  std::string path = corpus_file("libtasn1-manual.pdf");
  SKIP_WITHOUT_CORPUS(path);
  Picture pages[3];
  int numbers[3] = {1, 2, 30};
  for (int i = 0; i < 3; i++) {
    BMessage extension = request(numbers[i], kDefaultResolution);
    std::string stream;
    ASSERT_EQ(render_file(path, &stream, &extension), B_OK);
    ASSERT_TRUE(picture_of_stream(stream, &pages[i]));
  }
  EXPECT_GT(compare(pages[0], pages[1], kTolerance).differing, 1000u);
  EXPECT_GT(compare(pages[1], pages[2], kTolerance).differing, 1000u);
}

// A document that cannot be read is not a blank page: it fails in the interpreter's words.
// An error after the page was in is never reached: the rest of the document is not run.
TEST_F(RenderCorpusTest, ErrorsBeforeThePageFailAndWhatFollowsThePageIsNotRun) {
  orvent_test::TempDir scratch;
  std::string encrypted = scratch.file("encrypted.pdf");
  std::string source = corpus_file("text_graphic_image.pdf");
  SKIP_WITHOUT_CORPUS(source);
  orvent_test::ProgramResult made = orvent_test::run_program(
      {"/usr/bin/gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pdfwrite",
       "-sOwnerPassword=owner", "-sUserPassword=user", "-o", encrypted, source});
  ASSERT_EQ(made.status, 0) << made.err;
  std::string manual = orvent_test::read_file(corpus_file("libtasn1-manual.pdf"));
  // Cut where its page's contents end early: the interpreter shows a blank page all the same.
  std::string drawing = orvent_test::read_file(source);
  drawing.resize(drawing.size() * 9 / 10);
  struct Case {
    const char* label;
    std::string document;
    status_t status;
    const char* message;
  };
  const Case cases[] = {
      {"a PostScript error", "%!PS\n/foo bar\n", B_ILLEGAL_DATA, "Orvent: /undefined in bar\n"},
      {"an error after drawing", "%!PS\n0 0 100 100 rectfill 1 0 div showpage\n", B_ILLEGAL_DATA,
       "Orvent: /undefinedresult in div\n"},
      {"an error after the page", "%!PS\n0 0 100 100 rectfill showpage /foo bar\n", B_OK, ""},
      {"a document that never ends after its page", "%!PS\n0 0 10 10 rectfill showpage {} loop\n",
       B_OK, ""},
      {"binary junk", std::string("%!\n\x01\x80\xff{{{((((", 14), B_ILLEGAL_DATA,
       "Orvent: /undefined in \\x01\n"},
      {"an encrypted PDF", orvent_test::read_file(encrypted), B_ILLEGAL_DATA,
       "Orvent: The document yields no page: This file requires a password for access.\n"},
      {"a PDF that is only a header", "%PDF-1.7\n", B_ILLEGAL_DATA,
       "Orvent: The document yields no page: Couldn't initialise file.\n"},
      {"a truncated PDF", manual.substr(0, 30000), B_ILLEGAL_DATA,
       "Orvent: The document yields no page: Catalog dictionary not located in file, unable to "
       "proceed\n"},
      {"a PDF whose page cannot be drawn", drawing, B_ILLEGAL_DATA,
       "Orvent: Page drawing error occurred.\n"},
      // Drawing without showpage still makes the page.
      {"no showpage", "%!PS\n0 0 100 100 rectfill\n", B_OK, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto [status, stream, err] = render_telling(c.document);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(err, c.message);
    if (c.status != B_OK) {
      EXPECT_EQ(stream, "");
      continue;
    }
    Picture ours;
    ASSERT_TRUE(picture_of_stream(stream, &ours));
    EXPECT_EQ(ours.at(5, ours.height - 5)[0], 0);  // the square is there
  }
}

// At the default resolution and at another one.
TEST_F(RenderCorpusTest, AntiAliasingChangesTextEdgesAndThePlainDeviceDoesNot) {
  std::string path = corpus_file("alphabet.ps");
  SKIP_WITHOUT_CORPUS(path);
  for (double resolution : {72.0, 150.0}) {
    SCOPED_TRACE(resolution);
    std::map<std::string, size_t> edges;
    struct Device {
      const char* name;
      int32 resample, textOnly;
    };
    for (Device device : {Device{"plain", 0, 0}, Device{"4x4", 4, 0}, Device{"2x2", 2, 0},
                          Device{"4x4 text", 4, 1}, Device{"2x2 text", 2, 1}}) {
      set_antialiasing(device.resample, device.textOnly);
      BMessage extension = request(1, resolution);
      std::string stream;
      ASSERT_EQ(render_file(path, &stream, &extension), B_OK);
      Picture picture;
      ASSERT_TRUE(picture_of_stream(stream, &picture));
      edges[device.name] = intermediate_pixels(picture);
    }
    Picture reference;
    ASSERT_TRUE(reference_render(path, &reference, 1, resolution));
    size_t plain_reference = intermediate_pixels(reference);
    EXPECT_EQ(edges["plain"], plain_reference);
    for (const char* smooth : {"4x4", "2x2", "4x4 text", "2x2 text"})
      EXPECT_GT(edges[smooth], 2 * edges["plain"] + 500) << smooth;
    EXPECT_GT(edges["4x4"], edges["2x2"]);
  }
}

// Fitted into a rectangle, the picture is Ghostscript's at the resolution that fits it: one
// side fills the rectangle, the other stays within it.
TEST_F(RenderCorpusTest, APictureFittedIntoARectangleIsGhostscriptsAtTheResolutionThatFits) {
  struct Case {
    const char* name;
    BRect rect;
    double width, height;  // of the box or the page, in points
  };
  for (const Case& c : {Case{"golfer.eps", BRect(0, 0, 199, 199), 570, 695},
                        Case{"colorcir.ps", BRect(0, 0, 305, 999), 612, 792},
                        Case{"gnuplot-landscape.pdf", BRect(0, 0, 99, 99), 792, 612}}) {
    SCOPED_TRACE(c.name);
    std::string path = corpus_file(c.name);
    SKIP_WITHOUT_CORPUS(path);
    BMessage extension;
    extension.AddRect(kBitmapRectField, c.rect);
    std::string stream;
    ASSERT_EQ(render_file(path, &stream, &extension), B_OK);
    EXPECT_TRUE(is_fitted_page(path, stream, c.rect.Width() + 1, c.rect.Height() + 1, c.width,
                               c.height));
  }
}

TEST_F(RenderCorpusTest, ThreadsConvertingAtOnceGiveWhatOneThreadGives) {
  const char* names[] = {"golfer.eps", "ridt91.eps", "snowflak.ps", "text_graphic_image.pdf"};
  std::vector<std::string> documents, alone;
  for (const char* name : names) {
    std::string path = corpus_file(name);
    SKIP_WITHOUT_CORPUS(path);
    documents.push_back(orvent_test::read_file(path));
    std::string stream;
    ASSERT_EQ(render_bytes(documents.back(), &stream), B_OK);
    alone.push_back(stream);
  }
  std::vector<std::string> results(8);
  std::vector<status_t> statuses(8, B_ERROR);
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; i++)
    threads.emplace_back([&, i] { statuses[i] = render_bytes(documents[i % 4], &results[i]); });
  for (std::thread& thread : threads) thread.join();
  for (int i = 0; i < 8; i++) {
    EXPECT_EQ(statuses[i], B_OK) << i;
    EXPECT_TRUE(results[i] == alone[i % 4]) << "thread " << i << " differs for " << names[i % 4];
  }
}

TEST_F(RenderCorpusTest, AfterAFailedConversionTheNextOneSucceeds) {
  std::string path = corpus_file("ridt91.eps");
  SKIP_WITHOUT_CORPUS(path);
  std::string before;
  ASSERT_EQ(render_file(path, &before), B_OK);
  struct Case {
    const char* label;
    std::string document;
  };
  const Case cases[] = {
      {"a box that gives no picture", "%!PS\n%%BoundingBox: 10 10 10 10\n"},
      {"an error halfway", "%!PS\n%%BoundingBox: 0 0 50 50\n0 0 moveto 50 50 lineto stroke\n1 0 div\n0 50 lineto stroke\n"},
      {"binary junk", std::string("%!\n\x01\x80\xff{{{((((", 14)},
      {"a truncated PDF", "%PDF-1.4\n1 0 obj\n<< /Type /Catalog"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_LT(render_telling(c.document).status, 0);
    std::string after;
    ASSERT_EQ(render_file(path, &after), B_OK);
    EXPECT_TRUE(after == before);
  }
}

}  // namespace
