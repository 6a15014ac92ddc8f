// build/translate against build/Orvent: its listing, Identify and Translate on real files, and
// its usage text.
#include <stdio.h>

#include <gtest/gtest.h>

#include "support/expected_identity.h"
#include "translate_program.h"

namespace {

using host_test::contains;
using host_test::kNoTranslator;
using host_test::lines_of;
using host_test::run_translate;
using host_test::sample_bitmap;
using host_test::sample_postscript;
using host_test::starts_with;
using orvent_test::ExpectedFormat;
using orvent_test::kExpectedBitmap;
using orvent_test::kExpectedPostScript;
using orvent_test::read_file;
using orvent_test::TempDir;
using orvent_test::type_code_text;
using orvent_test::write_file;

// The rows of one table in the listing: the lines after its title and column heads.
std::vector<std::string> table_rows(const std::string& listing, const std::string& title) {
  std::vector<std::string> rows;
  bool inside = false;
  for (const std::string& line : lines_of(listing)) {
    // Only a line without the two-space indent changes the state. It must equal the title and a
    // colon to switch collecting on, and the next such line switches it off again, so the two
    // tables never run together.
    if (!starts_with(line, "  ")) {
      inside = line == title + ":";
      continue;
    }
    // The column heads are indented like the rows, so they are dropped by their first word. A
    // title that never appears gives an empty vector, which the callers catch by its size.
    if (inside && !starts_with(line, "  type")) rows.push_back(line);
  }
  return rows;
}

// As the listing and -I print a quality or capability.
std::string hundredths(float value) {
  // Fifteen characters and the closing null fit, which is room for twelve digits before the point;
  // snprintf would cut a longer number, not overrun. 0.5 gives "0.50".
  char text[16];
  snprintf(text, sizeof(text), "%.2f", value);
  return text;
}

// Each field is looked for anywhere in the row, so column order and spacing are not checked, and
// two fields with the same text can both be met by one occurrence.
void expect_listed_row(const std::string& row, const ExpectedFormat& expected) {
  for (const std::string& part :
       {type_code_text(expected.type), type_code_text(expected.group), hundredths(expected.quality),
        hundredths(expected.capability), std::string(expected.mime), std::string(expected.name)})
    EXPECT_TRUE(contains(row, part)) << row << " lacks " << part;
}

// Holds both tables to the same two formats, PostScript first. The size check guards the indexing;
// when it fails it leaves only this helper, and the calling test goes on.
void expect_orvent_rows(const std::vector<std::string>& rows) {
  ASSERT_EQ(rows.size(), 2u);
  expect_listed_row(rows[0], kExpectedPostScript);
  expect_listed_row(rows[1], kExpectedBitmap);
  // A substring search cannot tell that a row holds too much, so the PostScript type code is also
  // required to be absent from the bitmap's row.
  EXPECT_FALSE(contains(rows[1], type_code_text(kExpectedPostScript.type)));
}

TEST(HostListTest, PrintsTheAddOnsIdentityAndBothTables) {
  orvent_test::ProgramResult result = run_translate({"-l"});
  ASSERT_EQ(result.status, 0) << result.err;
  std::vector<std::string> lines = lines_of(result.out);
  // The checks below index up to lines[2], so a shorter listing has to end the test here.
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "name: Orvent");
  EXPECT_TRUE(starts_with(lines[1], "info: ")) << lines[1];
  EXPECT_TRUE(contains(lines[1], "Dozud Ivuredov")) << lines[1];
  // The version is computed from addon_version() and not spelled out, with the same "%.2f" form
  // that the version tests below expect.
  EXPECT_EQ(lines[2],
            "version: " + orvent_test::shown_version(orvent_test::addon_version(), "%.2f"));
  expect_orvent_rows(table_rows(result.out, "input formats"));
  expect_orvent_rows(table_rows(result.out, "output formats"));
  EXPECT_EQ(result.err, "");
}

// One run of translate -I: content becomes the input file, options go before -I, and environment
// is handed to the program. A refused case leaves outLines empty, which then requires that
// standard output hold no lines.
struct IdentifyCase {
  const char* label;
  std::string content;
  std::vector<std::string> options;
  std::vector<std::string> environment;
  int status;
  std::vector<std::string> outLines;  // exactly these, when the file is claimed
};

// What -I prints for a file identified as this kind.
std::vector<std::string> identified_lines(const ExpectedFormat& expected) {
  // The order counts, because the test compares the whole vector with the program's output. The
  // name here is identifiedName, while the listing is checked against name.
  return {"type: " + type_code_text(expected.type),
          "group: " + type_code_text(expected.group),
          "quality: " + hundredths(expected.quality),
          "capability: " + hundredths(expected.capability),
          "name: " + std::string(expected.identifiedName),
          "MIME: " + std::string(expected.mime)};
}

const std::vector<std::string> kBitmapInfo = identified_lines(kExpectedBitmap);
// With the page size in points, as the fake library renders its page: a box of 20 x 10 when
// it plays the interpreter that took the box for its page, and otherwise Letter.
const std::vector<std::string> kPostScriptInfo = [] {
  // The page size must stay the last line: on_letter replaces the last line and with_pages inserts
  // just before it.
  std::vector<std::string> lines = identified_lines(kExpectedPostScript);
  lines.push_back("page size: 20 x 10 points");
  return lines;
}();
// Works on its own copy, so the shared constant keeps its 20 x 10 page. The vector must not be
// empty, since back() has no meaning then.
std::vector<std::string> on_letter(std::vector<std::string> lines) {
  lines.back() = "page size: 612 x 792 points";
  return lines;
}
// With the count Identify tells: a PostScript document without one is run to its end.
std::vector<std::string> with_pages(std::vector<std::string> lines, int pages) {
  // Goes between the MIME type and the page size: for kPostScriptInfo and 1 the output ends with
  // "MIME: ...", "pages: 1", "page size: 20 x 10 points".
  lines.insert(lines.end() - 1, "pages: " + std::to_string(pages));
  return lines;
}
// The same sample PostScript is expected to be claimed in the case that lists this entry and
// refused in the case that does not.
const std::string kWithLibrary = host_test::fake_library_entry();

TEST(HostIdentifyTest, PrintsWhatIdentifySaysOrThatNoTranslatorClaimsTheFile) {
  // For a bitmap, asking for eps or bits must give the same six lines as asking for nothing, and
  // only TEXT turns it into a refusal. The near misses are a file of three bytes and a bitmap
  // whose first four bytes are replaced by "stib".
  const IdentifyCase cases[] = {
      {"bitmap", sample_bitmap(3, 2), {}, {}, 0, kBitmapInfo},
      {"bitmap, EPS asked", sample_bitmap(3, 2), {"-t", "eps"}, {}, 0, kBitmapInfo},
      {"bitmap, bits asked", sample_bitmap(1, 1), {"-t", "bits"}, {}, 0, kBitmapInfo},
      {"bitmap, TEXT asked", sample_bitmap(3, 2), {"-t", "TEXT"}, {}, 1, {}},
      {"junk", "hello, world\n", {}, {}, 1, {}},
      {"three bytes", "bit", {}, {}, 1, {}},
      {"little-endian magic", "stib" + sample_bitmap(1, 1).substr(4), {}, {}, 1, {}},
      {"PostScript, no library", sample_postscript(), {}, {}, 1, {}},
      {"PostScript, library", sample_postscript(), {},
       {kWithLibrary, "FAKE_GSDLL_MESSAGES=size=20x10,page"}, 0, with_pages(kPostScriptInfo, 1)},
      {"PDF, library", "%PDF-1.4\n", {"-t", "bits"}, {kWithLibrary}, 0, on_letter(kPostScriptInfo)},
  };
  // All cases share this directory and write the same "in" again, so the cases run one after the
  // other and the path in the error message stays the same.
  TempDir dir;
  for (const IdentifyCase& c : cases) {
    SCOPED_TRACE(c.label);
    std::string in = dir.file("in");
    write_file(in, c.content);
    std::vector<std::string> arguments = c.options;
    arguments.insert(arguments.end(), {"-I", in});
    orvent_test::ProgramResult result = run_translate(arguments, c.environment);
    EXPECT_EQ(result.status, c.status) << result.err;
    EXPECT_EQ(lines_of(result.out), c.outLines);
    if (c.status == 0) {
      EXPECT_EQ(result.err, "");
    } else {
      // A refusal is matched as a whole, so any further line on standard error fails the case too.
      EXPECT_EQ(result.err, "translate: " + in + ": no translator claims this file (B_NO_TRANSLATOR)\n");
    }
  }
}

TEST(HostIdentifyTest, MissingInputIsReportedByItsStatus) {
  TempDir dir;
  // Nothing creates "absent"; the path only has to lie in a directory that exists, so that the
  // missing entry is the file itself.
  orvent_test::ProgramResult result = run_translate({"-I", dir.file("absent")});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_TRUE(contains(result.err, dir.file("absent") + ": " + STATUS_TEXT(B_ENTRY_NOT_FOUND)))
      << result.err;
}

// An empty expected string means "compare front and back instead", so a case cannot ask for an
// empty output file here. When status is not 0, none of the last three fields is read.
struct TranslateCase {
  const char* label;
  std::string content;
  std::vector<std::string> options;
  int status;
  std::string expected;  // the whole output file, where it is known
  std::string front;     // or its beginning and end
  std::string back;
};

// For EPS made from a bitmap only these two ends are compared; what lies between them is not
// checked by this test.
const char kEpsFront[] = "%!PS-Adobe-2.0 EPSF-2.0\n";
const char kEpsBack[] = "%%EOF\n";

TEST(HostTranslateTest, WritesWhatTheAddOnMakesOrNothing) {
  const std::string bitmap = sample_bitmap(5, 3);
  // Larger than the host's buffers, so the copy crosses their edges.
  const std::string large = sample_bitmap(300, 200);
  // A row that expects its own content back asks for a byte-for-byte copy: a bitmap into bits, any
  // or no type, and PostScript into EPS. PostScript into bits or with no type is refused, as these
  // runs set no library in the environment.
  const TranslateCase cases[] = {
      {"bitmap into EPS", bitmap, {"-t", "eps"}, 0, "", kEpsFront, kEpsBack},
      {"bitmap into 'EPS '", bitmap, {"-t", "EPS "}, 0, "", kEpsFront, kEpsBack},
      {"large bitmap into EPS", large, {"-t", "eps"}, 0, "", kEpsFront, kEpsBack},
      {"bitmap into bits", bitmap, {"-t", "bits"}, 0, bitmap, "", ""},
      {"bitmap, any type", bitmap, {"-t", "any"}, 0, bitmap, "", ""},
      {"bitmap, no type", bitmap, {}, 0, bitmap, "", ""},
      {"large bitmap into bits", large, {"-t", "bits"}, 0, large, "", ""},
      {"PostScript into EPS", sample_postscript(), {"-t", "eps"}, 0, sample_postscript(), "", ""},
      {"PostScript into bits", sample_postscript(), {"-t", "bits"}, 1, "", "", ""},
      {"PostScript, no type", sample_postscript(), {}, 1, "", "", ""},
      {"bitmap into TEXT", bitmap, {"-t", "TEXT"}, 1, "", "", ""},
      {"junk into EPS", "junk", {"-t", "eps"}, 1, "", "", ""},
  };
  for (const TranslateCase& c : cases) {
    SCOPED_TRACE(c.label);
    // Each case needs a fresh directory because its entries are compared as a whole: an "out" left
    // by an earlier case would look like output from a refused one.
    TempDir dir;
    std::string in = dir.file("in"), out = dir.file("out");
    write_file(in, c.content);
    std::vector<std::string> arguments = c.options;
    arguments.insert(arguments.end(), {in, out});
    orvent_test::ProgramResult result = run_translate(arguments);
    // A wrong status ends the whole test and not just this case, since the checks that follow
    // depend on which way the run went.
    ASSERT_EQ(result.status, c.status) << result.err;
    if (c.status != 0) {
      // Data of no kind gets what is read; a kind that cannot become what was asked, the status.
      const char* refusal = c.content == "junk" ? host_test::kUnknownKind : kNoTranslator;
      EXPECT_EQ(result.err, "translate: " + in + ": " + refusal + "\n");
      // The input must be the only entry, which rules out a partial output file as well as a
      // leftover temporary one.
      EXPECT_EQ(host_test::directory_entries(dir.path()), std::vector<std::string>{"in"});
      continue;
    }
    EXPECT_EQ(result.err, "");
    std::string written = read_file(out);
    if (!c.expected.empty()) {
      // Compared as a plain truth value so that a failure prints the two sizes and not the binary
      // contents.
      EXPECT_TRUE(written == c.expected) << written.size() << " bytes, not " << c.expected.size();
    } else {
      EXPECT_TRUE(starts_with(written, c.front)) << written.substr(0, 40);
      // Sizes are unsigned: with 3 bytes written and the 6 of "%%EOF\n" expected, the subtraction
      // below would wrap to a huge position and substr would throw.
      ASSERT_GE(written.size(), c.back.size());
      EXPECT_EQ(written.substr(written.size() - c.back.size()), c.back);
    }
    EXPECT_EQ(host_test::directory_entries(dir.path()), (std::vector<std::string>{"in", "out"}));
  }
}

TEST(HostTranslateTest, PostScriptWithoutALibraryFailsAndSaysWhy) {
  // Two directories are needed, because the one named by ORVENT_LIB_DIR must stay empty while the
  // document is written to the other.
  TempDir dir, empty;
  std::string in = dir.file("doc.ps"), out = dir.file("doc.bits");
  write_file(in, sample_postscript());
  orvent_test::ProgramResult result =
      run_translate({"-t", "bits", in, out}, {"ORVENT_LIB_DIR=" + empty.path()});
  EXPECT_EQ(result.status, 1);
  // The two streams carry different messages: the reason is expected on standard output and the
  // refusal, with the input's path, on standard error.
  EXPECT_EQ(result.out, "EPS detected but libgs unavailable\n");
  EXPECT_EQ(result.err, "translate: " + in + ": " + kNoTranslator + "\n");
  EXPECT_FALSE(orvent_test::file_exists(out));
}

// PostScript is copied; a PDF is not EPS, and is refused rather than copied under that name,
// whether -t or the extension asks for EPS.
TEST(HostTranslateTest, CorpusPostScriptIsCopiedWhenEpsIsAskedAndPdfIsRefused) {
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"golfer.eps", {"-t", "eps"}},
      {"escher.ps", {"-t", "eps"}},
      {"text_graphic_image.pdf", {"-t", "eps"}},
      {"text_graphic_image.pdf", {}},
  };
  for (const auto& [name, options] : cases) {
    SCOPED_TRACE(name);
    std::string in = orvent_test::corpus_file(name);
    SKIP_WITHOUT_CORPUS(in);
    TempDir dir;
    // The extension matters for the row without options, where ".eps" is all that asks for EPS.
    std::string out = dir.file("copy.eps");
    std::vector<std::string> arguments = options;
    arguments.insert(arguments.end(), {in, out});
    orvent_test::ProgramResult result = run_translate(arguments);
    // The input's extension selects the expectation: a file not ending in .pdf must come out
    // unchanged, and a PDF must be refused with no output file.
    if (!host_test::ends_with(name, ".pdf")) {
      ASSERT_EQ(result.status, 0) << result.err;
      EXPECT_TRUE(read_file(out) == read_file(in));
      continue;
    }
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "translate: " + in +
                              ": is a PDF document, and a PDF is not EPS; EPS is made from "
                              "pictures and PostScript\n");
    EXPECT_FALSE(orvent_test::file_exists(out));
  }
}

// The names a, b and dir are not created by the test, so each complaint has to come from the
// command line alone.
struct UsageCase {
  std::vector<std::string> arguments;
  int status;
  std::string complaint;  // the first line on standard error, for a bad command
};

TEST(HostUsageTest, BadCommandsGetTheUsageTextAndExitStatus2) {
  // Both texts stop after an opening quote; a row adds the refused value and the closing one, so
  // kResolutionRefusal + "0\"" ends in: not "0".
  const std::string kResolutionRefusal =
      "translate: --resolution takes dots per inch above 0 and up to 10000, not \"";
  const std::string kSizeRefusal =
      "translate: --size takes WxH, each side from 1 to 16777216 pixels and 268435456 in all, not \"";
  // Many values sit just outside a limit. 257 jobs is one above 256, and 2147483648 is one above
  // the largest 32-bit signed integer. 100000x100000 has sides below 16777216, but their product
  // of 10000000000 exceeds 268435456, so the total must be checked apart from the sides. "2x" and
  // "+3" show that a number with extra characters is refused, not read in part.
  const UsageCase cases[] = {
      {{}, 2, "translate: no files given"},
      {{"-x"}, 2, "translate: unknown option -x"},
      {{"--verbose"}, 2, "translate: unknown option --verbose"},
      {{"-t"}, 2, "translate: -t needs a value"},
      {{"-a"}, 2, "translate: -a needs a value"},
      {{"-t", "jpg", "a", "b"},
       2,
       "translate: unknown type \"jpg\": give png, ppm, eps, bits, any or four characters"},
      {{"-t", "TEXTS", "a", "b"},
       2,
       "translate: unknown type \"TEXTS\": give png, ppm, eps, bits, any or four characters"},
      {{"-l", "-I", "a"}, 2, "translate: give only one of -l, -I, -o, -V and -h"},
      {{"-o", "dir", "-l"}, 2, "translate: give only one of -l, -I, -o, -V and -h"},
      {{"-V", "-l"}, 2, "translate: give only one of -l, -I, -o, -V and -h"},
      {{"-V", "a"}, 2, "translate: too many or too few files: the form is translate [-a FILE] -V | --version"},
      {{"-t", "eps", "--version"}, 2, "translate: -t does not go with -V"},
      {{"-o"}, 2, "translate: -o needs a value"},
      {{"-o", "dir"}, 2, "translate: no files given"},
      {{"-j", "2", "a", "b"}, 2, "translate: -j goes only with -o"},
      {{"-j", "0", "-o", "dir", "a"},
       2,
       "translate: -j takes a number of jobs from 1 to 256, not \"0\""},
      {{"-j", "2x", "-o", "dir", "a"},
       2,
       "translate: -j takes a number of jobs from 1 to 256, not \"2x\""},
      {{"-j", "257", "-o", "dir", "a"},
       2,
       "translate: -j takes a number of jobs from 1 to 256, not \"257\""},
      {{"-t", "TEXT", "-o", "dir", "a"},
       2,
       "translate: -o takes -t png, ppm, eps, bits or any, not \"TEXT\""},
      {{"-I"}, 2, "translate: no files given"},
      {{"-I", "a", "b"},
       2,
       "translate: too many or too few files: the form is translate [-a FILE] [-t TYPE] [-p N] -I IN"},
      {{"a"},
       2,
       "translate: too many or too few files: the form is translate [-a FILE] [-t TYPE] [RENDERING] IN OUT"},
      {{"a", "b", "c"},
       2,
       "translate: too many or too few files: the form is translate [-a FILE] [-t TYPE] [RENDERING] IN OUT"},
      {{"--page", "0", "a", "b"}, 2, "translate: --page takes a page number from 1, not \"0\""},
      {{"-p", "x", "a", "b"}, 2, "translate: --page takes a page number from 1, not \"x\""},
      {{"-p", "+3", "a", "b"}, 2, "translate: --page takes a page number from 1, not \"+3\""},
      {{"-p", "2147483648", "a", "b"},
       2,
       "translate: --page takes a page number from 1, not \"2147483648\""},
      {{"-r", "0", "a", "b"}, 2, kResolutionRefusal + "0\""},
      {{"--resolution", "nan", "a", "b"}, 2, kResolutionRefusal + "nan\""},
      {{"-r", "1e5", "a", "b"}, 2, kResolutionRefusal + "1e5\""},
      {{"--size", "640", "a", "b"}, 2, kSizeRefusal + "640\""},
      {{"--size", "0x10", "a", "b"}, 2, kSizeRefusal + "0x10\""},
      {{"--size", "64x48x2", "a", "b"}, 2, kSizeRefusal + "64x48x2\""},
      {{"--size", "100000x100000", "a", "b"}, 2, kSizeRefusal + "100000x100000\""},
      {{"--page", "2", "--all-pages", "a", "b"}, 2, "translate: give --page or --all-pages, not both"},
      {{"--all-pages", "a", "-"},
       2,
       "translate: --all-pages writes a file for each page; give OUT a name, not -"},
      {{"-r", "100", "-I", "a"}, 2, "translate: -r does not go with -I"},
      {{"--all-pages", "-I", "a"}, 2, "translate: --all-pages does not go with -I"},
      {{"-p", "1", "-l"}, 2, "translate: -p does not go with -l"},
      {{"--size", "2x2", "-V"}, 2, "translate: --size does not go with -V"},
      {{"--batch-worker", "a"}, 2, "translate: a batch worker takes its files from the batch that starts it"},
      {{"-l", "a"}, 2, "translate: too many or too few files: the form is translate [-a FILE] -l"},
      {{"-t", "eps", "-l"}, 2, "translate: -t does not go with -l"},
  };
  for (const UsageCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    orvent_test::ProgramResult result = run_translate(c.arguments);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.out, "");
    std::vector<std::string> lines = lines_of(result.err);
    // The usage text has to follow the complaint, and lines[1] may be read only if it does.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], c.complaint);
    EXPECT_TRUE(starts_with(lines[1], "usage: translate ")) << lines[1];
  }
}

TEST(HostUsageTest, HelpGoesToStandardOutputAndNamesEveryOption) {
  for (const char* spelling : {"-h", "--help"}) {
    orvent_test::ProgramResult result = run_translate({spelling});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_TRUE(starts_with(result.out, "usage: translate ")) << result.out;
    // The two leading spaces and the trailing one tie each match to an entry of the option list,
    // so a mention in running text, such as "[-t TYPE]", does not count.
    for (const char* option :
         {"  -a FILE ", "  -t TYPE ", "  -p, --page N ", "  --all-pages ", "  -r, --resolution DPI ",
          "  --size WxH ", "  -o DIR ", "  -j N ", "  -l ", "  -I ", "  -V, --version ",
          "  -h, --help "})
      EXPECT_TRUE(contains(result.out, option)) << option;
    // At most 79 characters keeps each line from wrapping on a terminal of 80 columns.
    for (const std::string& line : lines_of(result.out))
      EXPECT_LE(line.size(), 79u) << line;
    EXPECT_FALSE(contains(result.out, "--batch-worker")) << "the worker mode is the batch's own";
  }
}

TEST(HostUsageTest, OptionsMayFollowTheFilesAndDoubleDashEndsThem) {
  TempDir dir;
  std::string bitmap = sample_bitmap(2, 2);
  write_file(dir.file("in"), bitmap);
  orvent_test::ProgramResult after = run_translate({dir.file("in"), dir.file("out"), "-t", "eps"});
  ASSERT_EQ(after.status, 0) << after.err;
  EXPECT_TRUE(starts_with(read_file(dir.file("out")), kEpsFront));
  // After "--" a name that begins with a dash is a file, here one that is not there.
  orvent_test::ProgramResult dashed = run_translate({"-t", "bits", "--", "-l", dir.file("out")});
  // Without "--" these words would combine -t with -l, which the usage test expects to end in
  // status 2. Status 1 with a missing entry shows that "-l" was tried as a file.
  EXPECT_EQ(dashed.status, 1);
  EXPECT_EQ(dashed.out, "");
  EXPECT_TRUE(starts_with(dashed.err, "translate: -l: " + STATUS_TEXT(B_ENTRY_NOT_FOUND)))
      << dashed.err;
}

// The host's version, then the add-on's; the host's stands also when the add-on cannot load.
TEST(HostVersionTest, PrintsTheHostsVersionAndTheAddOnsAsItExportsIt) {
  const std::string orvent = orvent_test::build_dir() + "/Orvent";
  const std::string careless = host_test::test_add_on("careless.so");
  const std::string host = std::string("translate ") + HOST_VERSION + "\n";
  const std::string addOn =
      "Orvent " + orvent_test::shown_version(orvent_test::addon_version(), "%.2f");
  // Each row gives the arguments, the status and the whole of standard output. The add-on's line
  // ends with the path it was loaded from, and the last row keeps only the host's line because its
  // add-on does not exist.
  const std::tuple<std::vector<std::string>, int, std::string> cases[] = {
      {{"-V"}, 0, host + addOn + " (" + orvent + ")\n"},
      {{"--version"}, 0, host + addOn + " (" + orvent + ")\n"},
      {{"-V", "-a", careless}, 0, host + "Careless 1.23 (" + careless + ")\n"},
      {{"-V", "-a", "/no/such/add-on"}, 1, host},
  };
  for (const auto& [arguments, status, out] : cases) {
    SCOPED_TRACE(::testing::PrintToString(arguments));
    orvent_test::ProgramResult result = run_translate(arguments);
    EXPECT_EQ(result.status, status);
    EXPECT_EQ(result.out, out);
    // Standard error must be empty exactly when the status is 0; the wording of the failure is
    // left open.
    EXPECT_EQ(result.err.empty(), status == 0) << result.err;
  }
}

// After the add-on's version, the sandbox of its interpreter, as the add-on tells it in
// Identify's extension message; nothing where its library cannot tell.
TEST(HostVersionTest, PrintsTheSandboxTheAddOnTells) {
  const std::string orvent = orvent_test::build_dir() + "/Orvent";
  const std::string addOn = "Orvent " +
                            orvent_test::shown_version(orvent_test::addon_version(), "%.2f") +
                            " (" + orvent + ")\n";
  // The first number goes with the layers listed and the second with those named in brackets: "15
  // 0" lists all four, "8 7" lists seccomp and names the other three as absent. An empty value
  // expects no sandbox line at all.
  const std::pair<const char*, std::string> cases[] = {
      {"15 0", addOn + "sandbox: namespaces, tmpfs, landlock, seccomp\n"},
      {"8 7", addOn + "sandbox: seccomp (no namespaces, no tmpfs, no landlock)\n"},
      {"", addOn},
  };
  for (const auto& [layers, tail] : cases) {
    SCOPED_TRACE(layers);
    orvent_test::ProgramResult result =
        run_translate({"-V"}, {std::string("ORVENT_LIB_DIR=") + HOST_FAKE_LIBRARY_DIR,
                               "FAKE_GSDLL_SANDBOX=" + std::string(layers)});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, std::string("translate ") + HOST_VERSION + "\n" + tail);
  }
}

TEST(HostUsageTest, ALostStandardOutputIsAFailure) {
  // The path is passed as $0 and not pasted into the script, so its characters need no escaping,
  // and exec makes the shell's exit status the program's own. /dev/full opens normally but fails
  // each write as if the disk were full, so the program notices only if it checks its output,
  // including what is still buffered at the end.
  orvent_test::ProgramResult result = orvent_test::run_program(
      {"/bin/sh", "-c", "exec \"$0\" -l > /dev/full", host_test::translate_path()});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "translate: could not write to standard output\n");
}

}  // namespace
