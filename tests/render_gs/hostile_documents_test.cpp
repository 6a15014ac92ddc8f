// Documents that try to hurt: each ends with a clear status and message, none reaches outside,
// and the next conversion still works.
#include <stdlib.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "render_fixture.h"
#include "support/interpreter_processes.h"

namespace {

using orvent_test::file_exists;
using orvent_test::TempDir;

// Feeds the converter a table of malformed, oversized, endless and prying documents and checks
// each result against its row: the status, the exact text on standard error and the length of the
// picture. All rows run in one process under one time limit and one temporary directory, set
// through the environment before the loop and removed after it. A plain document is converted
// after each row, so damage to later conversions shows under the label of the row that caused it.
struct Hostile {
  const char* label;
  std::string document;
  status_t status;
  const char* message;  // on standard error
  // A failing row expects 0 even if the document painted first, as the one that strokes a line
  // before dividing by zero does.
  size_t size;          // of the stream written, 0 for none
};

// A document without a usable box gets a 612 by 792 page: 32 bytes ahead of the pixels, then four
// for each pixel, 1938848 in all.
constexpr size_t kPage = 32 + 4 * 612 * 792;

TEST(HostileDocumentsTest, EachEndsCleanlyAndNothingReachesOutside) {
  set_antialiasing(0, 0);
  TempDir victims;
  // The interpreter's temporary directories are made in here, so what they leave shows.
  TempDir temporary;
  setenv("TMPDIR", temporary.path().c_str(), 1);
  // Ends the endless loop after two seconds; the other rows and the plain conversions must finish
  // within the same limit.
  setenv("ORVENT_GS_TIME_LIMIT", "2", 1);
  const std::string outside = victims.file("written-outside");
  const std::string piped = victims.file("piped");
  // Rows for reading, writing and a pipe share this text and keep only a pointer to it, so it must
  // outlive the table.
  const std::string refused = "Orvent: /invalidfileaccess in file\n";
  const Hostile cases[] = {
      {"empty", "", B_NO_TRANSLATOR, "", 0},
      {"one byte", "%", B_NO_TRANSLATOR, "", 0},
      {"%! alone", "%!", B_NO_TRANSLATOR, "", 0},
      {"binary junk after %!", std::string("%!\n\x01\x02\xff\x80{{{((((]]]", 16), B_ILLEGAL_DATA,
       "Orvent: /undefined in \\x01\\x02\\xff\n", 0},
      {"a huge box", "%!PS\n%%BoundingBox: 0 0 1e6 1e6\n", B_BUFFER_OVERFLOW,
       "Orvent: A picture of 1000000 by 1000000 pixels is over the limit of 100000000 pixels, "
       "and 65535 on a side (ORVENT_MAX_PIXELS)\n",
       0},
      {"a box below and left of the origin",
       "%!PS\n%%BoundingBox: -100 -100 -50 -50\n-100 -100 moveto 20 20 rlineto stroke\n", B_OK, "",
       32 + 4 * 50 * 50},
      {"an inverted box", "%!PS\n%%BoundingBox: 100 100 10 10\n", B_ERROR,
       "Orvent: Bounding box gives no picture (-90 by -90 pixels)\n", 0},
      {"a box of NaN", "%!PS\n%%BoundingBox: nan nan nan nan\n", B_ERROR,
       "Orvent: Bounding box is not made of finite numbers\n", 0},
      {"a box at the end", "%!PS\n%%BoundingBox: (atend)\n%%EndComments\nshowpage\n%%BoundingBox: 0 0 9 9\n",
       B_OK, "", kPage},
      // A line is one line however long: the box at its start counts.
      {"a box line of 2000 characters",
       "%!PS\n%%BoundingBox: 0 0 10 10" + std::string(2000, ' ') + "\nshowpage\n", B_OK, "",
       32 + 4 * 10 * 10},
      {"a truncated PDF", "%PDF-1.4\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R", B_ILLEGAL_DATA,
       "Orvent: The document yields no page: Couldn't initialise file.\n", 0},
      {"reading /etc/passwd", "%!PS\n(/etc/passwd) (r) file 100 string readstring pop print\n",
       B_ILLEGAL_DATA, refused.c_str(), 0},
      {"writing outside", "%!PS\n(" + outside + ") (w) file dup (x) writestring closefile\n",
       B_ILLEGAL_DATA, refused.c_str(), 0},
      {"writing into the temporary directory",
       "%!PS\nnull (w) .tempfile dup (x) writestring closefile print\n", B_OK, "", kPage},
      {"opening a pipe", "%!PS\n(%pipe%touch " + piped + ") (w) file closefile\n", B_ILLEGAL_DATA,
       refused.c_str(), 0},
      {"an error halfway",
       "%!PS\n%%BoundingBox: 0 0 50 50\n0 0 moveto 50 50 lineto stroke\n1 0 div\nshowpage\n",
       B_ILLEGAL_DATA, "Orvent: /undefinedresult in div\n", 0},
      {"a document that never ends", "%!PS\n{} loop\n", B_TIMED_OUT,
       "Orvent: The document ran past the time limit and was stopped\n", 0},
      // What a document reads from standard input ends: it does not wait for more.
      {"reading standard input to its end",
       "%!PS\n{ (%stdin) (r) file read not { exit } if pop } loop showpage\n", B_OK, "", kPage},
  };
  for (const Hostile& c : cases) {
    SCOPED_TRACE(c.label);
    auto [status, stream, err] = render_telling(c.document);
    EXPECT_EQ(status, c.status);
    // Compared whole, so a row with an empty message also requires that nothing was printed.
    EXPECT_EQ(err, c.message);
    EXPECT_EQ(stream.size(), c.size);
    EXPECT_TRUE(orvent_test::directory_entries(victims.path()).empty()) << "a file appeared outside";
    EXPECT_TRUE(orvent_test::no_files_left(temporary.path())) << "the interpreter left something behind";
    // And the next conversion works.
    ASSERT_EQ(render_bytes("%!PS\n%%BoundingBox: 0 0 4 4\n0 setgray 0 0 4 4 rectfill\n", &stream), B_OK);
    // The first pixel, after the 32 leading bytes, is black with 0xff as its fourth byte. The
    // length is passed because the literal starts with a zero byte and would otherwise make an
    // empty string.
    EXPECT_EQ(stream.substr(32, 4), std::string("\0\0\0\xff", 4));
  }
  // The check in the loop comes before the plain conversion, so this looks again after the last
  // one.
  EXPECT_FALSE(file_exists(outside));
  EXPECT_FALSE(file_exists(piped));
  unsetenv("ORVENT_GS_TIME_LIMIT");
  unsetenv("TMPDIR");
}

}  // namespace
