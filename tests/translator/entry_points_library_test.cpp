// Identify and Translate where a Ghostscript library is installed (the fake one, whose device
// is a 612 x 792 page with a pattern that tells each pixel's place).
#include <string.h>

#include <string>

#include <gtest/gtest.h>

#include "formats/identity.h"
#include "render/gs_binding.h"
#include "support/expected_identity.h"
#include "support/test_support.h"
#include "tests/fakes/fake_gsdll.h"
#include "translator/entry_points.h"

namespace {

using orvent_test::contents;

// Checks both entry points once the library can be loaded: PostScript and PDF are claimed, a page
// is rendered to a bitmap, and a request for EPS copies the source instead. Each test fills a
// memory stream, rewinds it and calls the entry points directly. The loaded library is shared by
// the tests of one process through libgs_image, so a test may find it loaded already.
void fill_stream(BMallocIO* stream, const std::string& bytes) {
  stream->Write(bytes.data(), bytes.size());
  stream->Seek(0, SEEK_SET);
}

TEST(IdentifyWithLibraryTest, PostScriptAndPdfAreClaimedForEveryAcceptedType) {
  for (const char* text : {"%!PS-Adobe-3.0 EPSF-3.0\n", "%!\n\n", "%PDF-1.7\n%\xe2\xe3"})
    for (uint32 type : {0u, (uint32)EPS_FORMAT, (uint32)B_TRANSLATOR_BITMAP}) {
      SCOPED_TRACE(std::string(text) + " " + std::to_string(type));
      BMallocIO in;
      fill_stream(&in, text);
      translator_info info;
      memset(&info, 0, sizeof(info));
      ASSERT_EQ(Identify(&in, nullptr, nullptr, &info, type), B_OK);
      orvent_test::expect_identified(info, orvent_test::kExpectedPostScript);
    }
  EXPECT_GT(libgs_image, 0);
}

TEST(IdentifyWithLibraryTest, LibraryIsLoadedOnceAndNotAgain) {
  BMallocIO in;
  fill_stream(&in, "%!PS\n");
  translator_info info;
  ASSERT_EQ(Identify(&in, nullptr, nullptr, &info, 0), B_OK);
  image_id first = libgs_image;
  ASSERT_EQ(Identify(&in, nullptr, nullptr, &info, 0), B_OK);
  // Asking again reports success and keeps the image that is there.
  EXPECT_EQ(init_lib(), 0);
  EXPECT_EQ(libgs_image, first);
}

TEST(TranslateWithLibraryTest, PostScriptBecomesABitmapOfTheWholePage) {
  for (uint32 type : {0u, (uint32)B_TRANSLATOR_BITMAP}) {
    BMallocIO in, out;
    fill_stream(&in, "%!PS\nshowpage\n");
    ASSERT_EQ(Translate(&in, nullptr, nullptr, type, &out), B_OK);
    std::string stream = contents(out);
    // A header of 32 bytes and 4 bytes for each of 612 * 792 = 484704 pixels: 1938848 bytes in
    // all.
    ASSERT_EQ(stream.size(), 32u + 4u * 612 * 792);
    EXPECT_EQ(stream.substr(0, 4), "bits");
  }
}

TEST(TranslateWithLibraryTest, PostScriptAsEpsIsStillCopied) {
  BMallocIO in, out;
  std::string text = "%!PS-Adobe-3.0\n%%BoundingBox: 0 0 10 10\nshowpage\n";
  fill_stream(&in, text);
  ASSERT_EQ(Translate(&in, nullptr, nullptr, EPS_FORMAT, &out), B_OK);
  // The source comes back byte for byte although the library could render it.
  EXPECT_EQ(contents(out), text);
}

}  // namespace
