// Errors a document raises itself are the document's, whatever their names: none of them can
// pass for one of the adapter's limits, which are told apart from the interpreter's codes.
#include <stdlib.h>

#include <gtest/gtest.h>

#include "render_fixture.h"

namespace {

TEST(RaisedErrorsTest, AnErrorADocumentRaisesGetsItsOwnWordsAndNoLimitsStatus) {
  struct Case {
    const char* error;
    const char* words;
  };
  const Case cases[] = {
      {"timeout", "Orvent: /timeout in timeout\n"},
      {"VMerror", "Orvent: /VMerror in doc\n"},
      {"ioerror", "Orvent: /ioerror in doc\n"},
      {"interrupt", "Orvent: /interrupt in interrupt\n"},
      {"limitcheck", "Orvent: /limitcheck in doc\n"},
  };
  // The limits that these errors could once pass for, as tight as a document that draws one
  // rectangle allows.
  setenv("ORVENT_GS_TIME_LIMIT", "20", 1);
#if !defined(__SANITIZE_ADDRESS__)
  setenv("ORVENT_GS_MEMORY_LIMIT", "300", 1);
#endif
  setenv("ORVENT_GS_TEMP_LIMIT", "1", 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    std::string document = std::string("%!PS\n0 0 10 10 rectfill\n/doc errordict /") + c.error +
                           " get exec\nshowpage\n";
    Rendered rendered = render_telling(document);
    EXPECT_EQ(rendered.status, B_ILLEGAL_DATA);
    EXPECT_EQ(rendered.err, c.words);
    EXPECT_TRUE(rendered.stream.empty());
  }
  unsetenv("ORVENT_GS_TIME_LIMIT");
  unsetenv("ORVENT_GS_MEMORY_LIMIT");
  unsetenv("ORVENT_GS_TEMP_LIMIT");
}

}  // namespace
