// Documents from other programs, rendered by the real Ghostscript through the adapter.
#include <string.h>

#include <map>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "reference_render.h"
#include "render_fixture.h"

namespace {

using orvent_test::corpus_file;

struct CorpusDocument {
  const char* name;
  bool boxed;
  int llx = 0, lly = 0, urx = 0, ury = 0;
};

const CorpusDocument kCorpus[] = {
    {"golfer.eps", true, 7, 31, 577, 726},
    {"ridt91.eps", true, 0, 0, 380, 200},
    {"gnuplot-sinc.eps", true, 50, 50, 410, 302},
    {"colorcir.ps", false},
    {"escher.ps", false},
    {"snowflak.ps", false},
    {"alphabet.ps", false},
    {"waterfal.ps", false},
    {"groff-ls-man.ps", false},  // four pages: the first is the picture
    {"text_graphic_image.pdf", false},
};

constexpr int kPageWidth = 612, kPageHeight = 792;
// Ghostscript's own rendering and ours differ at most in a few edge pixels.
constexpr int kTolerance = 24;
constexpr double kMostDiffering = 0.005;

// Ghostscript's rendering of the region our picture must hold.
bool reference_region(const std::string& path, const CorpusDocument& document, Picture* region,
                      int pageNumber = 1) {
  Picture page;
  if (!reference_render(path, &page, pageNumber)) return false;
  if (!document.boxed) {
    *region = page;
    return true;
  }
  *region = page.Crop(document.llx, kPageHeight - document.ury, document.urx - document.llx,
                      document.ury - document.lly);
  return true;
}

class RenderCorpusTest : public testing::Test {
 protected:
  void SetUp() override { set_antialiasing(0, 0); }
};

TEST_F(RenderCorpusTest, EachDocumentIsItsBoxOrPageAndAgreesWithGhostscript) {
  for (const CorpusDocument& document : kCorpus) {
    SCOPED_TRACE(document.name);
    std::string path = corpus_file(document.name);
    SKIP_WITHOUT_CORPUS(path);
    std::string stream;
    ASSERT_EQ(render_file(path, &stream), B_OK);
    Picture ours;
    ASSERT_TRUE(picture_of_stream(stream, &ours)) << "not a bitmap stream with opaque pixels";
    int width = document.boxed ? document.urx - document.llx : kPageWidth;
    int height = document.boxed ? document.ury - document.lly : kPageHeight;
    EXPECT_EQ(ours.width, width);
    EXPECT_EQ(ours.height, height);
    Picture reference;
    ASSERT_TRUE(reference_region(path, document, &reference)) << "gs could not render it";
    Difference difference = compare(ours, reference, kTolerance);
    EXPECT_LE(difference.differing, (size_t)(kMostDiffering * width * height))
        << difference.differing << " pixels differ, by up to " << difference.largest;
    // Not blank: the documents all draw something.
    Picture white = ours;
    std::fill(white.rgb.begin(), white.rgb.end(), 255);
    EXPECT_GT(compare(ours, white, 0).differing, (size_t)(width * height / 100));
  }
}

TEST_F(RenderCorpusTest, ManyPageDocumentGivesItsFirstPageOnly) {
  std::string path = corpus_file("groff-ls-man.ps");
  SKIP_WITHOUT_CORPUS(path);
  std::string stream;
  ASSERT_EQ(render_file(path, &stream), B_OK);
  Picture ours, first, second;
  ASSERT_TRUE(picture_of_stream(stream, &ours));
  ASSERT_TRUE(reference_render(path, &first, 1));
  ASSERT_TRUE(reference_render(path, &second, 2));
  EXPECT_LT(compare(ours, first, kTolerance).differing, 200u);
  EXPECT_GT(compare(ours, second, kTolerance).differing, 2000u);
}

TEST_F(RenderCorpusTest, AntiAliasingChangesTextEdgesAndThePlainDeviceDoesNot) {
  std::string path = corpus_file("alphabet.ps");
  SKIP_WITHOUT_CORPUS(path);
  std::map<std::string, size_t> edges;
  struct Device {
    const char* name;
    int32 resample, text_only;
  };
  for (Device device : {Device{"plain", 0, 0}, Device{"4x4", 4, 0}, Device{"2x2", 2, 0},
                        Device{"4x4 text", 4, 1}, Device{"2x2 text", 2, 1}}) {
    set_antialiasing(device.resample, device.text_only);
    std::string stream;
    ASSERT_EQ(render_file(path, &stream), B_OK);
    Picture picture;
    ASSERT_TRUE(picture_of_stream(stream, &picture));
    edges[device.name] = intermediate_pixels(picture);
  }
  Picture reference;
  ASSERT_TRUE(reference_render(path, &reference));
  size_t plain_reference = intermediate_pixels(reference);
  EXPECT_EQ(edges["plain"], plain_reference);
  for (const char* smooth : {"4x4", "2x2", "4x4 text", "2x2 text"})
    EXPECT_GT(edges[smooth], 2 * edges["plain"] + 500) << smooth;
  EXPECT_GT(edges["4x4"], edges["2x2"]);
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
    bool fails;
  };
  const Case cases[] = {
      {"a box that gives no picture", "%!PS\n%%BoundingBox: 10 10 10 10\n", true},
      {"an error halfway", "%!PS\n%%BoundingBox: 0 0 50 50\n0 0 moveto 50 50 lineto stroke\n1 0 div\n0 50 lineto stroke\n", false},
      {"binary junk", std::string("%!\n\x01\x80\xff{{{((((", 14), false},
      {"a truncated PDF", "%PDF-1.4\n1 0 obj\n<< /Type /Catalog", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::string stream;
    status_t status = render_bytes(c.document, &stream);
    if (c.fails) {
      EXPECT_LT(status, 0);
    }
    std::string after;
    ASSERT_EQ(render_file(path, &after), B_OK);
    EXPECT_TRUE(after == before);
  }
}

}  // namespace
