// A document that sets no page is drawn on the system's paper, as libpaper tells it (PAPERSIZE,
// else PAPERCONF or /etc/papersize), which is what Debian's gs takes: the picture equals gs's
// at its own defaults. A paper Ghostscript does not know is Letter, as it is for gs.
#include <stdlib.h>

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "reference_render.h"
#include "render_fixture.h"

namespace {

using orvent_test::TempDir;

constexpr char kUnpaged[] = "%!PS\n0 0 moveto 200 300 lineto 5 setlinewidth stroke showpage\n";

// The variable as the case wants it (null: not set), put back as it was afterwards.
class Variable {
 public:
  Variable(const char* name, const char* value) : fName(name) {
    if (const char* was = getenv(name)) fWas = was;
    if (value != nullptr)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~Variable() {
    if (fWas)
      setenv(fName, fWas->c_str(), 1);
    else
      unsetenv(fName);
  }

 private:
  const char* fName;
  std::optional<std::string> fWas;
};

TEST(DefaultPaperTest, ADocumentThatSetsNoPageIsDrawnOnTheSystemsPaperAsGsDrawsIt) {
  set_antialiasing(0, 0);
  TempDir dir;
  const std::string a5 = dir.file("papersize-a5");
  orvent_test::write_file(a5, "# the paper\n  a5  \n");
  const std::string document = dir.file("unpaged.ps");
  orvent_test::write_file(document, kUnpaged);
  struct Case {
    const char* label;
    const char* papersize;  // null: not set
    const char* paperconf;
    int width, height;      // 0: whatever gs takes on this machine
  };
  const Case cases[] = {
      {"PAPERSIZE", "a6", nullptr, 297, 420},
      {"PAPERSIZE as libpaper spells it", "A4", nullptr, 595, 842},
      {"a paper gs knows and libpaper does not", "hagaki", nullptr, 283, 420},
      {"a paper libpaper knows and gs does not", "executive", nullptr, 612, 792},
      {"no paper of anyone's", "a4 -dNOSAFER", nullptr, 612, 792},
      {"an empty PAPERSIZE", "", nullptr, 612, 792},
      {"the configuration file", nullptr, a5.c_str(), 420, 595},
      {"none configured", nullptr, "/nonexistent/papersize", 612, 792},
      {"the machine's own", nullptr, nullptr, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Variable papersize("PAPERSIZE", c.papersize);
    Variable paperconf("PAPERCONF", c.paperconf);
    std::string stream;
    ASSERT_EQ(render_bytes(kUnpaged, &stream), B_OK);
    Picture ours, reference;
    ASSERT_TRUE(picture_of_stream(stream, &ours));
    ASSERT_TRUE(reference_render(document, &reference, 1, 72, nullptr));
    if (c.width != 0) {
      EXPECT_EQ(ours.width, c.width);
      EXPECT_EQ(ours.height, c.height);
    }
    ASSERT_EQ(ours.width, reference.width);
    ASSERT_EQ(ours.height, reference.height);
    EXPECT_TRUE(ours.rgb == reference.rgb);
  }
}

// A document's own page stands whatever the system's paper is.
TEST(DefaultPaperTest, ADocumentsOwnPageStandsOnAnyPaper) {
  Variable papersize("PAPERSIZE", "a3");
  std::string stream;
  ASSERT_EQ(render_bytes("%!PS\n<< /PageSize [100 50] >> setpagedevice showpage\n", &stream),
            B_OK);
  Picture ours;
  ASSERT_TRUE(picture_of_stream(stream, &ours));
  EXPECT_EQ(ours.width, 100);
  EXPECT_EQ(ours.height, 50);
}

}  // namespace
