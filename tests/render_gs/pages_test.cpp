// Pages of many-page documents through the real add-on: each page, asked for in turn in one
// host (where the copy that delivered a page goes on to the next), is the page a fresh process
// makes of it alone, which skips the pages before it; the page after the last is no such page,
// whatever the document's comment says. The copy kept waiting serves only the document it was
// fed, byte for byte, and is bounded.
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "reference_render.h"
#include "render/page_count.h"
#include "render/render_request.h"
#include "render_fixture.h"
#include "support/interpreter_processes.h"

namespace {

using orvent_test::corpus_file;
using orvent_test::TempDir;

// Five pages; page N has a square N * 80 points from the left, and its number.
std::string five_pages(const std::string& pagesComment) {
  std::string document = "%!PS-Adobe-3.0\n" + pagesComment + "%%EndComments\n";
  for (int page = 1; page <= 5; page++)
    document += "%%Page: " + std::to_string(page) + " " + std::to_string(page) + "\n0.2 0 0.6 " +
                "setrgbcolor " + std::to_string(page * 80) + " 100 80 80 rectfill " +
                "/Times-Roman findfont 40 scalefont setfont 72 600 moveto (Page " +
                std::to_string(page) + ") show showpage\n";
  return document;
}

// The one copy kept waiting, once it has named itself so, and once one that is not `gone` is
// the only one: a copy names itself as it is told to go on ahead, a moment after its
// conversion ended, and one ended takes a moment to go.
std::vector<pid_t> waiting_copy(const std::vector<pid_t>& gone = {}) {
  std::vector<pid_t> waiting;
  for (int tries = 0; tries < 500; tries++) {
    waiting = orvent_test::waiting_processes();
    if (waiting.size() == 1 && (gone.empty() || waiting != gone)) break;
    usleep(10 * 1000);
  }
  return waiting;
}

BMessage page_request(int page) {
  BMessage extension;
  extension.AddInt32(kDocumentIndexField, page);
  return extension;
}

class PagesTest : public testing::Test {
 protected:
  void SetUp() override {
    orvent_test::write_file(fScratch.file("Orvent_Settings"), "resample = 4\n");
    set_antialiasing(4, 0);
  }
  std::string Write(const std::string& name, const std::string& document) {
    orvent_test::write_file(fScratch.file(name), document);
    return fScratch.file(name);
  }
  TempDir fScratch;
};

struct DocumentCase {
  const char* label;
  std::string path;
  int pages;                       // as many as the document has
  std::vector<int> againstFresh;   // the pages also made by a fresh process
  std::vector<int> againstGs;      // and by gs -dFirstPage=N -dLastPage=N, without anti-aliasing
};

TEST_F(PagesTest, EachPageInTurnIsThePageAFreshProcessMakesOfItAlone) {
  std::string groff = corpus_file("groff-ls-man.ps");
  std::string manual = corpus_file("libtasn1-manual.pdf");
  SKIP_WITHOUT_CORPUS(groff);
  std::string groffText = orvent_test::read_file(groff);
  std::string uncounted = groffText;
  uncounted.erase(uncounted.find("%%Pages:"), uncounted.find('\n', uncounted.find("%%Pages:")) -
                                                  uncounted.find("%%Pages:") + 1);
  const DocumentCase cases[] = {
      {"groff, counted", groff, 4, {1, 2, 3, 4}, {3}},
      {"groff, no %%Pages", Write("uncounted.ps", uncounted), 4, {2, 4}, {}},
      {"a comment that says 2 of 5", Write("lying.ps", five_pages("%%Pages: 2\n")), 5, {3, 5}, {5}},
      {"a comment that says 0", Write("zero.ps", five_pages("%%Pages: 0\n")), 5, {4}, {}},
      {"a PDF", manual, 36, {1, 2, 30, 36}, {36}},
  };
  for (const DocumentCase& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<std::string> streams(c.pages + 1);
    for (int page = 1; page <= c.pages; page++) {
      BMessage extension = page_request(page);
      ASSERT_EQ(render_file(c.path, &streams[page], &extension), B_OK) << "page " << page;
    }
    for (int page = 2; page <= c.pages; page++)
      EXPECT_NE(streams[page], streams[page - 1]) << "page " << page << " is the one before";
    for (int page : c.againstFresh) {
      SCOPED_TRACE(testing::Message() << "page " << page);
      std::string fresh = fresh_rendering(c.path, fScratch, page);
      ASSERT_FALSE(fresh.empty());
      EXPECT_TRUE(streams[page] == fresh) << "the page in turn differs from the page alone";
    }
    for (int page : c.againstGs) {
      SCOPED_TRACE(testing::Message() << "page " << page << " against gs");
      set_antialiasing(0, 0);
      BMessage extension = page_request(page);
      std::string plain;
      ASSERT_EQ(render_file(c.path, &plain, &extension), B_OK);
      set_antialiasing(4, 0);
      Picture ours, reference;
      ASSERT_TRUE(picture_of_stream(plain, &ours));
      ASSERT_TRUE(reference_render(c.path, &reference, page));
      Difference difference = compare(ours, reference, 24);
      EXPECT_LE(difference.differing, (size_t)(0.005 * ours.width * ours.height));
    }
    // The page after the last, asked for in turn or alone, is no such page.
    for (bool inTurn : {true, false}) {
      SCOPED_TRACE(inTurn ? "the next page in turn" : "the next page alone");
      if (!inTurn) {
        BMessage first = page_request(1);
        std::string stream;
        ASSERT_EQ(render_file(c.path, &stream, &first), B_OK);
      }
      BMessage extension = page_request(c.pages + 1);
      Rendered beyond = render_telling(orvent_test::read_file(c.path), &extension);
      EXPECT_EQ(beyond.status, B_BAD_INDEX);
      EXPECT_EQ(beyond.err, "Orvent: There is no page " + std::to_string(c.pages + 1) +
                                ": the document has " + std::to_string(c.pages) + " pages\n");
      int32 told = -1;
      EXPECT_EQ(extension.FindInt32(kDocumentCountField, &told), B_OK);
      EXPECT_EQ(told, c.pages);
    }
  }
}

// Asked for as a page that may not be there, a page past the last fails without a word; the
// count the document's comment gives is told as only the comment's.
TEST_F(PagesTest, APageThatMayNotBeThereFailsQuietlyAndACommentsCountIsSaidToBeOne) {
  std::string lying = Write("lying.ps", five_pages("%%Pages: 2\n"));
  BMessage first = page_request(1);
  std::string stream;
  ASSERT_EQ(render_file(lying, &stream, &first), B_OK);
  bool fromComment = false;
  int32 told = -1;
  EXPECT_EQ(first.FindBool(kDocumentCountFromCommentField, &fromComment), B_OK);
  EXPECT_TRUE(fromComment);
  EXPECT_EQ(first.FindInt32(kDocumentCountField, &told), B_OK);
  EXPECT_EQ(told, 2);
  for (int page : {3, 6}) {
    SCOPED_TRACE(page);
    BMessage probe = page_request(page);
    probe.AddBool(kDocumentProbeField, true);
    Rendered rendered = render_telling(orvent_test::read_file(lying), &probe);
    EXPECT_EQ(rendered.status, page <= 5 ? B_OK : B_BAD_INDEX);
    EXPECT_EQ(rendered.err, "");
  }
}

// The copy that delivered page 1 serves page 2 only to a document that is byte for byte the
// one it was fed: one byte changed late in the file, the length the same, gets a fresh copy,
// whose pages are the changed document's.
TEST_F(PagesTest, AChangedDocumentIsNotServedByTheCopyKeptWaiting) {
  std::string original = five_pages("%%Pages: 5\n");
  std::string changed = original;
  size_t late = changed.rfind("400 100 80 80");  // page 5's square, near the end
  ASSERT_NE(late, std::string::npos);
  changed[late] = '3';  // 300: same length, the square elsewhere
  std::string changedPath = Write("changed.ps", changed);
  auto page = [&](const std::string& document, int number) {
    BMessage extension = page_request(number);
    std::string stream;
    EXPECT_EQ(render_bytes(document, &stream, &extension), B_OK);
    return stream;
  };
  page(original, 1);
  std::vector<pid_t> waiting = waiting_copy();
  ASSERT_EQ(waiting.size(), 1u) << "no copy was kept waiting at page 1";
  page(original, 2);
  EXPECT_EQ(waiting_copy(), waiting) << "the same document got a fresh copy";
  std::string third = page(changed, 3);
  std::vector<pid_t> afterChange = waiting_copy(waiting);
  ASSERT_EQ(afterChange.size(), 1u);
  EXPECT_NE(afterChange, waiting) << "the changed document was served by the waiting copy";
  EXPECT_TRUE(third == fresh_rendering(changedPath, fScratch, 3));
  // The fresh copy now waits for the changed document's page 4, and serves page 5 of it.
  page(changed, 4);
  std::string fifth = page(changed, 5);
  EXPECT_EQ(waiting_copy(), afterChange);
  EXPECT_TRUE(fifth == fresh_rendering(changedPath, fScratch, 5));
  EXPECT_FALSE(fifth == page(original, 5)) << "the change does not show";
}

// A PDF is fed whole: the same bytes and then more is another document.
TEST_F(PagesTest, APdfWithBytesAddedIsNotServedByTheCopyKeptWaiting) {
  std::string manual = corpus_file("libtasn1-manual.pdf");
  SKIP_WITHOUT_CORPUS(manual);
  std::string document = orvent_test::read_file(manual);
  BMessage first = page_request(1);
  std::string stream;
  ASSERT_EQ(render_bytes(document, &stream, &first), B_OK);
  std::vector<pid_t> waiting = waiting_copy();
  ASSERT_EQ(waiting.size(), 1u);
  BMessage second = page_request(2);
  std::string longer;
  ASSERT_EQ(render_bytes(document + "\n% more\n", &longer, &second), B_OK);
  EXPECT_NE(waiting_copy(waiting), waiting);
  std::string same;
  BMessage again = page_request(2);
  ASSERT_EQ(render_bytes(document, &same, &again), B_OK);
  EXPECT_TRUE(same == longer);
}

// One copy waits in each template at most, whatever the thread converts; copies at work end
// with their conversions, and a copy kept waiting past its time is not served.
TEST_F(PagesTest, CopiesKeptWaitingAreBounded) {
  std::string groff = corpus_file("groff-ls-man.ps");
  SKIP_WITHOUT_CORPUS(groff);
  std::vector<std::string> documents = {groff, Write("five.ps", five_pages("%%Pages: 5\n"))};
  for (int round = 0; round < 3; round++)
    for (const std::string& path : documents) {
      BMessage extension = page_request(round + 1);
      std::string stream;
      ASSERT_EQ(render_file(path, &stream, &extension), B_OK);
      EXPECT_EQ(waiting_copy().size(), 1u);
    }
  std::thread other([&] {
    BMessage extension = page_request(1);
    std::string stream;
    // This thread's conversion meets no idle template: the other thread's waits for it.
    EXPECT_EQ(render_file(documents[1], &stream, &extension), B_OK);
  });
  other.join();
  EXPECT_LE(orvent_test::waiting_processes().size(), 2u);
  EXPECT_TRUE(orvent_test::interpreters_end());
  // Past its time, the copy is ended rather than served: page 4 comes from a fresh one.
  BMessage third = page_request(3);
  std::string stream;
  ASSERT_EQ(render_file(groff, &stream, &third), B_OK);
  std::vector<pid_t> waiting = waiting_copy();
  ASSERT_EQ(waiting.size(), 1u);
  sleep(31);
  BMessage late = page_request(4);
  ASSERT_EQ(render_file(groff, &stream, &late), B_OK);
  std::vector<pid_t> after = waiting_copy(waiting);
  ASSERT_EQ(after.size(), 1u);
  EXPECT_NE(after, waiting);
}

}  // namespace
