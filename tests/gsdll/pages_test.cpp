// Pages through the adapter: the pages before the first one asked for are skipped, not drawn,
// and the page asked for is the very page a run through all of them draws; the pages the
// callback hears are numbered as the document counts them, and a PostScript document that ran
// to its end after a page tells its count. Against Ghostscript's own -dFirstPage.
#include <unistd.h>

#include <gtest/gtest.h>

#include "adapter_harness.h"
#include "support/interpreter_processes.h"
#include "support/test_support.h"

namespace adapter_test {
namespace {

using Numbers = std::vector<unsigned long>;

// Five pages; page N has a black square N * 100 points from the left, and its number.
std::string five_pages(const std::string& pagesComment) {
  std::string document = "%!PS-Adobe-3.0\n" + pagesComment + "%%EndComments\n";
  for (int page = 1; page <= 5; page++)
    document += "%%Page: " + std::to_string(page) + " " + std::to_string(page) + "\n" +
                std::to_string(page * 100) + " 100 100 100 rectfill /Times-Roman findfont 40 " +
                "scalefont setfont 72 600 moveto (Page " + std::to_string(page) +
                ") show showpage\n";
  return document;
}

class GsdllPagesTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(adapter().error, ""); }
  // Runs the document with the request, copying page `snapshot`.
  Image Run(const std::string& document, const std::vector<std::string>& request, int snapshot,
            const std::string& device = "-sDEVICE=bealpha4") {
    reset_recording();
    recording().snapshotPage = snapshot;
    if (init_device(device, 96, request) != 0) return Image();
    fLast = convert("\n", document);
    adapter().exit();
    return recording().snapshot != nullptr ? image_of(*recording().snapshot) : Image();
  }
  Conversion fLast;
};

TEST_F(GsdllPagesTest, PagesBeforeTheFirstAskedForAreSkippedAndTheRestNumbered) {
  struct Case {
    const char* label;
    std::string comment;
    std::vector<std::string> request;
    Numbers pages;       // as GSDLL_PAGE tells them
    long documentPages;  // as GSDLL_DOCUMENT_PAGES tells it at the end, -1 for never
  } cases[] = {
      {"all of them", "%%Pages: 5\n", {}, {1, 2, 3, 4, 5}, 5},
      {"from the third", "%%Pages: 5\n", {"-dFirstPage=3"}, {3, 4, 5}, 5},
      // PostScript goes on past the last page asked for: the callback says when it has enough.
      {"the third, no count", "", {"-dFirstPage=3", "-dLastPage=3"}, {3, 4, 5}, 5},
      {"the last, a lying count", "%%Pages: 2\n", {"-dFirstPage=5"}, {5}, 5},
      // Every page skipped: nothing tells how many there were.
      {"past the last", "%%Pages: 5\n", {"-dFirstPage=6"}, {}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Run(five_pages(c.comment), c.request, 0);
    EXPECT_EQ(fLast.end, 0);
    EXPECT_EQ(recording().pages, c.pages);
    EXPECT_EQ(recording().Count(GSDLL_DOCUMENT_PAGES), c.documentPages < 0 ? 0 : 1);
    if (c.documentPages >= 0) {
      EXPECT_EQ(recording().Count(GSDLL_DOCUMENT_PAGES, (unsigned long)c.documentPages), 1);
    }
    // The device's size is told before any page, skipped or not.
    EXPECT_GE(recording().Count(GSDLL_SIZE), 1);
    EXPECT_EQ(recording().width, 612);
  }
}

// Page N of a run that skips to it is byte for byte page N of a run through every page, with
// and without anti-aliasing; and it is the page gs -dFirstPage=N -dLastPage=N makes.
TEST_F(GsdllPagesTest, ASkippedToPageIsThePageARunThroughAllDraws) {
  orvent_test::TempDir scratch;
  std::string document = five_pages("%%Pages: 5\n");
  std::string groff = orvent_test::corpus_file("groff-ls-man.ps");
  SKIP_WITHOUT_CORPUS(groff);
  struct Case {
    std::string document;
    int page;
    const char* device;
  } cases[] = {
      {document, 2, "-sDEVICE=beos"},
      {document, 5, "-sDEVICE=bealpha4"},
      {orvent_test::read_file(groff), 3, "-sDEVICE=bealpha4"},
      {orvent_test::read_file(groff), 4, "-sDEVICE=beos"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "page " << c.page << ", " << c.device);
    Image throughAll = Run(c.document, {}, c.page, c.device);
    ASSERT_TRUE(throughAll.Valid());
    Image skipped = Run(c.document, {"-dFirstPage=" + std::to_string(c.page)}, c.page, c.device);
    ASSERT_TRUE(skipped.Valid());
    EXPECT_EQ(recording().pages.front(), (unsigned long)c.page);
    EXPECT_FALSE(skipped.Blank());
    EXPECT_TRUE(skipped.rgb == throughAll.rgb) << "skipping changed the page";
    if (std::string(c.device) != "-sDEVICE=beos") continue;
    std::string file = scratch.file("document.ps");
    orvent_test::write_file(file, c.document);
    Image reference = reference_rendering(file, scratch.path(), c.page);
    ASSERT_TRUE(reference.Valid());
    Difference difference = compare(skipped, reference, 0, 0, 2);
    EXPECT_GT(difference.compared, 500L * 700);
    EXPECT_EQ(difference.beyondTolerance, 0) << "largest difference " << difference.largest;
  }
}

// A copy that delivered the page asked for is kept waiting and serves the next page of the
// same document; a conversion that goes with it and is given up before its end, its exit
// answered as any other, leaves no interpreter at work.
TEST_F(GsdllPagesTest, TheCopyKeptWaitingServesTheNextPageAndAConversionGivenUpEndsIt) {
  std::string document = five_pages("%%Pages: 5\n");
  Image alone = Run(document, {"-dFirstPage=2"}, 2);
  ASSERT_TRUE(alone.Valid());
  for (int page = 1; page <= 2; page++) {
    SCOPED_TRACE(page);
    reset_recording();
    recording().lastPageWanted = page;
    recording().snapshotPage = page;
    ASSERT_EQ(init_device("-sDEVICE=bealpha4", 96, {"-dFirstPage=" + std::to_string(page)}), 0);
    // A copy kept waiting shows its device and size at once, as a new interpreter does.
    EXPECT_EQ(recording().Count(GSDLL_DEVICE, 1), 1);
    EXPECT_EQ(recording().width, 612);
    fLast = convert("\n", document);
    EXPECT_EQ(fLast.end, 0);
    EXPECT_EQ(recording().pages, Numbers{(unsigned long)page});
    EXPECT_EQ(adapter().exit(), 0);
  }
  ASSERT_NE(recording().snapshot, nullptr);
  EXPECT_TRUE(image_of(*recording().snapshot).rgb == alone.rgb);
  std::vector<pid_t> waiting;
  for (int tries = 0; tries < 500 && waiting.empty(); tries++, usleep(10 * 1000))
    waiting = orvent_test::waiting_processes();
  ASSERT_EQ(waiting.size(), 1u);
  // Page 3 begun with the waiting copy, half the document fed, then given up.
  reset_recording();
  ASSERT_EQ(init_device("-sDEVICE=bealpha4", 96, {"-dFirstPage=3"}), 0);
  EXPECT_EQ(adapter().begin(), 0);
  EXPECT_EQ(adapter().cont("\n", 1), 0);
  EXPECT_EQ(adapter().cont(document.data(), (int)document.size() / 2), 0);
  EXPECT_EQ(adapter().exit(), 0);
  EXPECT_TRUE(orvent_test::interpreters_end());
  for (int tries = 0; tries < 500 && !orvent_test::waiting_processes().empty(); tries++)
    usleep(10 * 1000);
  EXPECT_TRUE(orvent_test::waiting_processes().empty());
}

}  // namespace
}  // namespace adapter_test
