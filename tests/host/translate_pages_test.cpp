// Pages, resolution and size: what the options put in the extension message that every call
// of the add-on gets, the page count the add-on tells back, and one file for each page with
// --all-pages. Against the pager add-on, which records what it is given; and once against
// Orvent, where it tells page counts.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include "picture_files.h"
#include "translate_program.h"

namespace {

using host_test::contains;
using host_test::decode_png;
using host_test::directory_entries;
using host_test::lines_of;
using host_test::run_translate;
using orvent_test::read_file;
using orvent_test::TempDir;
using orvent_test::write_file;

using Names = std::vector<std::string>;

// translate with the pager add-on, recording into DIR/record.
orvent_test::ProgramResult run_pager(const TempDir& dir, const std::vector<std::string>& arguments) {
  std::vector<std::string> all = {"-a", host_test::test_add_on("pager.so")};
  all.insert(all.end(), arguments.begin(), arguments.end());
  return run_translate(all, {"PAGER_RECORD=" + dir.file("record")});
}

// The recorded calls, less the process ids: "Translate index=2 rect=- resolution=-".
Names recorded_calls(const TempDir& dir) {
  Names calls;
  for (const std::string& line : lines_of(read_file(dir.file("record"))))
    calls.push_back(line.substr(line.find(' ') + 1));
  return calls;
}

struct FieldsCase {
  std::vector<std::string> options;
  std::string fields;  // as the pager records the message of its Translate
};

TEST(HostPagesTest, TheOptionsReachTheAddOnInTheExtensionMessage) {
  const FieldsCase cases[] = {
      {{}, "index=- rect=- resolution=-"},
      {{"--page", "3"}, "index=3 rect=- resolution=-"},
      {{"-p", "2", "-r", "150"}, "index=2 rect=- resolution=150"},
      {{"--resolution", "0.5"}, "index=- rect=- resolution=0.5"},
      {{"--size", "640x480"}, "index=- rect=0,0,639,479 resolution=-"},
      {{"--size", "1x1", "-r", "300"}, "index=- rect=0,0,0,0 resolution=300"},
  };
  for (const FieldsCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.options));
    TempDir dir;
    write_file(dir.file("doc"), "PAGES 3");
    std::vector<std::string> arguments = c.options;
    arguments.insert(arguments.end(), {"-t", "bits", dir.file("doc"), dir.file("out")});
    orvent_test::ProgramResult result = run_pager(dir, arguments);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(recorded_calls(dir), Names{"Translate " + c.fields});
  }
}

// The pager's page is 20 x 10 points: at 72 dots per inch 20 x 10 pixels, and fitted into
// 640 x 480 keeping its aspect 640 x 320; the bitmap of page N has N for blue.
TEST(HostPagesTest, TheAddOnsPictureOfThePageAskedForIsWritten) {
  const std::tuple<std::vector<std::string>, int, int, int> cases[] = {
      {{}, 20, 10, 1}, {{"-p", "3"}, 20, 10, 3}, {{"-r", "144"}, 40, 20, 1},
      {{"--size", "640x480", "-p", "2"}, 640, 320, 2},
  };
  for (const auto& [options, width, height, page] : cases) {
    SCOPED_TRACE(::testing::PrintToString(options));
    TempDir dir;
    write_file(dir.file("doc"), "PAGES 3");
    std::vector<std::string> arguments = options;
    arguments.insert(arguments.end(), {dir.file("doc"), dir.file("page.png")});
    orvent_test::ProgramResult result = run_pager(dir, arguments);
    ASSERT_EQ(result.status, 0) << result.err;
    host_test::DecodedPng decoded = decode_png(read_file(dir.file("page.png")));
    ASSERT_TRUE(decoded.ok);
    EXPECT_EQ(decoded.width, width);
    EXPECT_EQ(decoded.height, height);
    EXPECT_EQ((int)(uint8)decoded.rgba[2], page);
  }
}

TEST(HostPagesTest, APageBeyondTheCountFailsWithTheAddOnsWordsAndWritesNothing) {
  TempDir dir;
  write_file(dir.file("doc"), "PAGES 3");
  orvent_test::ProgramResult result = run_pager(dir, {"-p", "4", dir.file("doc"), dir.file("out.png")});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "Pager: there is no page 4 of 3\ntranslate: " + dir.file("doc") + ": " +
                            STATUS_TEXT(B_BAD_INDEX) + "\n");
  EXPECT_EQ(directory_entries(dir.path()), (Names{"doc", "record"}));
}

struct AllPagesCase {
  const char* label;
  std::string content;
  std::vector<std::string> options;
  const char* out;
  Names written;  // in page order
  bool identified;  // page 1 told no count, so Identify was asked for it
};

// Page 1 tells the count, which gives the names, or else Identify is asked for it; then the
// pages up to the last, each asked for by its number. A picture, whose count the add-on does
// not tell, is one page.
TEST(HostPagesTest, AllPagesWritesAFileForEachPageNamedAsPdftoppmNamesThem) {
  Names twelve;
  for (int page = 1; page <= 12; page++) twelve.push_back((page < 10 ? "doc-0" : "doc-") + std::to_string(page) + ".png");
  const AllPagesCase cases[] = {
      {"three pages", "PAGES 3", {}, "doc.png", {"doc-1.png", "doc-2.png", "doc-3.png"}, false},
      {"twelve pages", "PAGES 12", {}, "doc.png", twelve, false},
      {"no extension", "PAGES 2", {"-t", "ppm"}, "doc", {"doc-1", "doc-2"}, false},
      {"bitmap streams", "PAGES 2", {}, "doc.bits", {"doc-1.bits", "doc-2.bits"}, false},
      {"a count only Identify tells", "PAGES 3 UNTOLD", {}, "doc.png",
       {"doc-1.png", "doc-2.png", "doc-3.png"}, true},
      {"a count not told", "PAGES 0", {}, "doc.png", {"doc-1.png"}, true},
      {"a picture", "PICTURE", {}, "doc.png", {"doc-1.png"}, true},
  };
  for (const AllPagesCase& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    write_file(dir.file("in"), c.content);
    std::vector<std::string> arguments = c.options;
    arguments.insert(arguments.end(), {"--all-pages", dir.file("in"), dir.file(c.out)});
    orvent_test::ProgramResult result = run_pager(dir, arguments);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    Names expected = c.written;
    expected.insert(expected.end(), {"in", "record"});
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(directory_entries(dir.path()), expected);
    Names expectedCalls;
    for (size_t page = 1; page <= c.written.size(); page++) {
      expectedCalls.push_back("Translate index=" + std::to_string(page) + " rect=- resolution=-");
      if (page == 1 && c.identified) expectedCalls.push_back("Identify index=1 rect=- resolution=-");
    }
    EXPECT_EQ(recorded_calls(dir), expectedCalls);
    if (!host_test::ends_with(c.out, ".png") || c.content == "PICTURE") continue;
    for (size_t page = 1; page <= c.written.size(); page++) {
      host_test::DecodedPng decoded = decode_png(read_file(dir.file(c.written[page - 1])));
      ASSERT_TRUE(decoded.ok);
      EXPECT_EQ((size_t)(uint8)decoded.rgba[2], page) << c.written[page - 1];
    }
  }
}

// A page that fails stops the pages after it; the ones before it stay.
TEST(HostPagesTest, AllPagesStopsAtAPageThatFails) {
  TempDir dir;
  write_file(dir.file("doc"), "PAGES 3");
  ASSERT_EQ(mkdir(dir.file("doc-2.png").c_str(), 0755), 0);
  orvent_test::ProgramResult result = run_pager(dir, {"--all-pages", dir.file("doc"), dir.file("doc.png")});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "translate: " + dir.file("doc-2.png") + ": " + STATUS_TEXT(B_IS_A_DIRECTORY) + "\n");
  EXPECT_EQ(directory_entries(dir.path()), (Names{"doc", "doc-1.png", "doc-2.png", "record"}));
}

TEST(HostPagesTest, IdentifyTellsThePagesAndThePageSizeInPoints) {
  const std::tuple<std::string, std::vector<std::string>, Names, Names> cases[] = {
      {"PAGES 4", {}, {"pages: 4", "page size: 20 x 10 points"},
       {"Identify index=- rect=- resolution=-", "Translate index=- rect=- resolution=72"}},
      {"PAGES 4", {"-p", "2"}, {"pages: 4", "page size: 20 x 10 points"},
       {"Identify index=2 rect=- resolution=-", "Translate index=2 rect=- resolution=72"}},
      {"PAGES 0", {}, {"page size: 20 x 10 points"},
       {"Identify index=- rect=- resolution=-", "Translate index=- rect=- resolution=72"}},
      {"PICTURE", {}, {}, {"Identify index=- rect=- resolution=-"}},
  };
  for (const auto& [content, options, tail, calls] : cases) {
    SCOPED_TRACE(content + " " + ::testing::PrintToString(options));
    TempDir dir;
    write_file(dir.file("in"), content);
    std::vector<std::string> arguments = options;
    arguments.insert(arguments.end(), {"-I", dir.file("in")});
    orvent_test::ProgramResult result = run_pager(dir, arguments);
    ASSERT_EQ(result.status, 0) << result.err;
    Names lines = lines_of(result.out);
    ASSERT_EQ(lines.size(), 6 + tail.size()) << result.out;
    EXPECT_EQ(Names(lines.begin() + 6, lines.end()), tail);
    EXPECT_EQ(recorded_calls(dir), calls);
  }
  TempDir dir;
  write_file(dir.file("in"), "PAGES 3");
  orvent_test::ProgramResult beyond = run_pager(dir, {"-p", "9", "-I", dir.file("in")});
  EXPECT_EQ(beyond.status, 1);
  EXPECT_TRUE(contains(beyond.err, "translate: " + dir.file("in") + ": " + STATUS_TEXT(B_BAD_INDEX)))
      << beyond.err;
}

// The batch hands the options on to its workers; with --all-pages each input gets its pages,
// and its report line names the first and the last.
TEST(HostPagesTest, ABatchTakesThePagesOfEachFile) {
  TempDir dir;
  write_file(dir.file("a.ps"), "PAGES 2");
  write_file(dir.file("b.ps"), "PICTURE");
  std::string out = dir.file("out");
  orvent_test::ProgramResult all =
      run_pager(dir, {"-j", "1", "--all-pages", "-o", out, dir.file("a.ps"), dir.file("b.ps")});
  ASSERT_EQ(all.status, 0) << all.err;
  EXPECT_EQ(lines_of(all.out),
            (Names{"converted " + dir.file("a.ps") + " -> " + out + "/a-1.png ... " + out + "/a-2.png (2 pages)",
                   "converted " + dir.file("b.ps") + " -> " + out + "/b-1.png",
                   "translate: 2 converted, 0 failed"}));
  EXPECT_EQ(directory_entries(out), (Names{"a-1.png", "a-2.png", "b-1.png"}));

  TempDir second;
  orvent_test::ProgramResult page = run_pager(second, {"-j", "2", "-p", "2", "-r", "144", "-o", out,
                                                       dir.file("a.ps")});
  ASSERT_EQ(page.status, 0) << page.err;
  EXPECT_EQ(recorded_calls(second), Names{"Translate index=2 rect=- resolution=144"});
  host_test::DecodedPng decoded = decode_png(read_file(out + "/a.png"));
  ASSERT_TRUE(decoded.ok);
  EXPECT_EQ(decoded.width, 40);
  EXPECT_EQ((int)(uint8)decoded.rgba[2], 2);
}

// A PostScript document without a page count: each page its own colour.
constexpr char kThreeUncountedPages[] =
    "%!PS\n0 0 1 setrgbcolor clippath fill showpage\n1 0 0 setrgbcolor clippath fill showpage\n"
    "0 1 0 setrgbcolor clippath fill showpage\n";

// Orvent with Ghostscript tells page counts, where the document gives one and where it must
// be run to its end, and renders each page.
TEST(HostPagesTest, OrventTellsPageCountsAndRendersEachPage) {
  const std::string library = host_test::library_entry();
  TempDir fixtures;
  const std::string uncounted = fixtures.file("three.ps");
  orvent_test::write_file(uncounted, kThreeUncountedPages);
  orvent_test::ProgramResult told = run_translate({"-I", uncounted}, {library});
  ASSERT_EQ(told.status, 0) << told.err;
  EXPECT_TRUE(contains(told.out, "\npages: 3\n")) << told.out;
  orvent_test::ProgramResult every =
      run_translate({"--all-pages", uncounted, fixtures.file("page.png")}, {library});
  ASSERT_EQ(every.status, 0) << every.err;
  const std::string colours[] = {std::string("\0\0\xFF\xFF", 4), std::string("\xFF\0\0\xFF", 4),
                                 std::string("\0\xFF\0\xFF", 4)};
  for (int page = 1; page <= 3; page++) {
    SCOPED_TRACE(page);
    host_test::DecodedPng decoded =
        decode_png(read_file(fixtures.file("page-" + std::to_string(page) + ".png")));
    ASSERT_TRUE(decoded.ok);
    EXPECT_EQ(decoded.rgba.substr(0, 4), colours[page - 1]);
  }
  EXPECT_FALSE(orvent_test::file_exists(fixtures.file("page-4.png")));

  std::string manual = orvent_test::corpus_file("libtasn1-manual.pdf");
  std::string groff = orvent_test::corpus_file("groff-ls-man.ps");
  SKIP_WITHOUT_CORPUS(manual);
  orvent_test::ProgramResult identified = run_translate({"-I", manual}, {library});
  ASSERT_EQ(identified.status, 0) << identified.err;
  EXPECT_TRUE(contains(identified.out, "\npages: 36\npage size: 612 x 792 points\n")) << identified.out;

  TempDir dir;
  orvent_test::ProgramResult all = run_translate({"--all-pages", groff, dir.file("ls.png")}, {library});
  ASSERT_EQ(all.status, 0) << all.err;
  ASSERT_EQ(directory_entries(dir.path()), (Names{"ls-1.png", "ls-2.png", "ls-3.png", "ls-4.png"}));
  std::vector<std::string> pictures;
  for (const std::string& name : directory_entries(dir.path())) {
    host_test::DecodedPng decoded = decode_png(read_file(dir.file(name)));
    ASSERT_TRUE(decoded.ok) << name;
    EXPECT_EQ(decoded.width, 595) << name << " is not an A4 page at 72 dots per inch";
    pictures.push_back(decoded.rgba);
  }
  EXPECT_NE(pictures[0], pictures[1]);
  EXPECT_NE(pictures[2], pictures[3]);

  orvent_test::ProgramResult beyond = run_translate({"-p", "5", groff, dir.file("five.png")}, {library});
  EXPECT_EQ(beyond.status, 1);
  EXPECT_FALSE(orvent_test::file_exists(dir.file("five.png")));
}

// Five pages, each its own colour, under a %%Pages: comment that may be wrong.
std::string five_coloured_pages(const std::string& comment) {
  std::string document = "%!PS-Adobe-3.0\n" + comment + "%%EndComments\n";
  const char* colours[] = {"1 0 0", "0 1 0", "0 0 1", "1 1 0", "0 1 1"};
  for (const char* colour : colours)
    document += std::string(colour) + " setrgbcolor clippath fill showpage\n";
  return document;
}

// --all-pages gives every page the document has, whatever its comment says, each named as
// pdftoppm names it and each the page translate -p makes of it alone; -I says when its count
// is only the comment's.
TEST(HostPagesTest, OrventWritesEveryPageWhateverTheCommentSays) {
  const std::string library = host_test::library_entry();
  const std::tuple<const char*, std::string, const char*> cases[] = {
      {"a count too low", "%%Pages: 2\n", "pages: 2 (as its %%Pages: comment says; not counted)"},
      {"a count of none", "%%Pages: 0\n", nullptr},
      {"a count too high, of two digits", "%%Pages: 12\n",
       "pages: 12 (as its %%Pages: comment says; not counted)"},
      {"no count", "", "pages: 5"},
  };
  for (const auto& [label, comment, identified] : cases) {
    SCOPED_TRACE(label);
    TempDir dir;
    std::string in = dir.file("in.ps");
    write_file(in, five_coloured_pages(comment));
    ASSERT_EQ(mkdir(dir.file("out").c_str(), 0755), 0);
    orvent_test::ProgramResult all =
        run_translate({"--all-pages", in, dir.file("out/page.png")}, {library});
    ASSERT_EQ(all.status, 0) << all.err;
    EXPECT_EQ(all.err, "");
    EXPECT_EQ(directory_entries(dir.file("out")),
              (Names{"page-1.png", "page-2.png", "page-3.png", "page-4.png", "page-5.png"}));
    for (int page = 1; page <= 5; page++) {
      SCOPED_TRACE(page);
      std::string alone = dir.file("alone.png");
      orvent_test::ProgramResult one =
          run_translate({"-p", std::to_string(page), in, alone}, {library});
      ASSERT_EQ(one.status, 0) << one.err;
      std::string inTurn = dir.file("out/page-" + std::to_string(page) + ".png");
      EXPECT_TRUE(read_file(alone) == read_file(inTurn));
    }
    orvent_test::ProgramResult told = run_translate({"-I", in}, {library});
    ASSERT_EQ(told.status, 0) << told.err;
    if (identified != nullptr) {
      EXPECT_TRUE(contains(told.out, std::string("\n") + identified + "\n")) << told.out;
    } else {
      EXPECT_FALSE(contains(told.out, "pages:")) << told.out;
    }
  }
}

}  // namespace
