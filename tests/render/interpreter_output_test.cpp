// Which of the interpreter's words tell why a document failed.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "render/interpreter_output.h"

namespace {

// Feeds an interpreter's output to InterpreterOutput piece by piece and gives back the reason it
// finds, as a string copied before the local object goes away. The tests below either compare that
// reason or use the object directly, to ask for a page drawing error or to see that Clear forgets
// what was taken. Pieces may break anywhere, even inside a word.
std::string reason_of(const std::vector<std::string>& pieces) {
  InterpreterOutput output;
  for (const std::string& piece : pieces) output.Take(piece.data(), piece.size());
  return output.Reason();
}

// An "Unrecoverable error:" line wins over words printed before it, and its text gets a leading
// slash. Without one, the first line that is neither blank nor the interpreter's name counts, less
// its stars and "Error:": "   **** Error: Couldn't initialise file.\r\n" gives "Couldn't
// initialise file."
TEST(InterpreterOutputTest, TheReasonIsTheErrorOrElseTheFirstWords) {
  struct Case {
    const char* label;
    // One Take call for each element, so an empty list means that Take is never called.
    std::vector<std::string> pieces;
    const char* reason;
  };
  const Case cases[] = {
      {"a PostScript error, told as a file's error is",
       {"Unrecoverable error: undefined in bar\nOperand stack:\n    foo\n"},
       "/undefined in bar"},
      {"the error line split between pieces, after the document's own words",
       {"hello\nUnrecoverable er", "ror: rangecheck in put\n"},
       "/rangecheck in put"},
      {"the last error counts", {"Unrecoverable error: a in b\nUnrecoverable error: c in d\n"},
       "/c in d"},
      {"a PDF that needs a password, after the interpreter's name",
       {"GPL Ghostscript 10.00.0: \n   **** This file requires a password for access.\n"
        "   **** Error: Couldn't initialise file.\n"},
       "This file requires a password for access."},
      {"a PDF without its catalogue",
       {"Catalog dictionary not located in file, unable to proceed\n"
        "   **** Error: Couldn't initialise file.\n"},
       "Catalog dictionary not located in file, unable to proceed"},
      {"an error word of its own", {"   **** Error: Couldn't initialise file.\r\n"},
       "Couldn't initialise file."},
      {"nothing said", {}, ""},
      {"only blank lines and the name", {"\n   \nGPL Ghostscript 10.00.0:\n"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(reason_of(c.pieces), c.reason);
  }
}

// A page the PDF interpreter gave up drawing is told apart from its other complaints, which
// leave a page that is drawn.
TEST(InterpreterOutputTest, APageThatCouldNotBeDrawnIsToldApart) {
  // What was printed, then the error expected from it, empty where no page drawing error is to be
  // found.
  const std::pair<std::string, const char*> cases[] = {
      {"   **** Error: Page drawing error occurred.\n               Output may be incorrect.\n",
       "Page drawing error occurred."},
      {"   **** Error:  An error occurred while reading an XREF table.\n"
       "   **** The file has been damaged.\n",
       ""},
      {"Page drawing error occurred", ""},  // not a whole line yet
      {"", ""},
  };
  for (const auto& [said, error] : cases) {
    SCOPED_TRACE(said);
    InterpreterOutput output;
    output.Take(said.data(), said.size());
    EXPECT_STREQ(output.PageDrawingError(), error);
    output.Clear();
    EXPECT_STREQ(output.PageDrawingError(), "");
  }
}

// Whatever a document prints, the kept words stay bounded and the error still counts.
TEST(InterpreterOutputTest, MuchOutputStaysBounded) {
  InterpreterOutput output;
  // A megabyte without a line end, so it is all one unfinished line.
  std::string noise(1 << 20, 'x');
  output.Take(noise.data(), noise.size());
  // The leading line end closes the noise, so that the error starts a line of its own.
  std::string error = "\nUnrecoverable error: VMerror in array\n";
  output.Take(error.data(), error.size());
  EXPECT_STREQ(output.Reason(), "/VMerror in array");
  // Must drop the noise as well as the error, or the noise could now be given as the first words.
  output.Clear();
  EXPECT_STREQ(output.Reason(), "");
}

}  // namespace
