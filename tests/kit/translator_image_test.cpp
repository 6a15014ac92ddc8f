// TranslatorImage: a host's typed access to the eight names of a translator add-on, on a fake
// translator built beside this test, on variants that lack a name, and on the real add-on.
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <TranslatorImage.h>

#include "support/expected_identity.h"
#include "support/test_support.h"

namespace {

using orvent_test::contents;

// A four-letter code packed into one integer. GCC and Clang put the first letter in the highest
// byte, which gives 0x46414B45 here.
constexpr uint32 kFakeType = 'FAKE';

// EachMissingNameIsNamed also appends these strings to a file name to find the add-on that lacks
// the symbol, so a changed spelling here must match the names of the built variants.
const char* const kExportedNames[] = {"translatorName", "translatorInfo", "translatorVersion",
                                      "inputFormats",   "outputFormats",  "Identify",
                                      "Translate",      "MakeConfig"};

// Returns a string by value. Calling c_str() on the result directly inside a Load call is fine,
// since the temporary lives until that full expression ends.
std::string add_on(const std::string& leaf) {
  return std::string(KIT_TEST_ADD_ON_DIR) + "/" + leaf + ".so";
}

void fill(BMallocIO* stream, const std::string& bytes) {
  stream->Write(bytes.data(), bytes.size());
  // Writing leaves the position at the end of the data. Without this seek the next reader would
  // start there and find nothing.
  stream->Seek(0, SEEK_SET);
}

TEST(TranslatorImageTest, LoadsTheFakeTranslator) {
  TranslatorImage image;
  ASSERT_EQ(image.Load(add_on("kit_fake_translator").c_str()), B_OK) << add_on_error_text();
  EXPECT_TRUE(image.IsLoaded());
  EXPECT_GT(image.Image(), 0);
  EXPECT_EQ(image.MissingName(), nullptr);
  EXPECT_STREQ(image.Name(), "Fake");
  EXPECT_STREQ(image.Info(), "A translator that only the kit's tests load");
  EXPECT_EQ(image.Version(), 123);
  // The counts are asserted rather than expected because rows 0 and 1 are indexed below.
  ASSERT_EQ(TranslatorImage::CountFormats(image.InputFormats()), 2);
  ASSERT_EQ(TranslatorImage::CountFormats(image.OutputFormats()), 1);
  EXPECT_EQ(image.InputFormats()[0].type, kFakeType);
  EXPECT_STREQ(image.InputFormats()[1].name, "Fake bitmap");
  EXPECT_FLOAT_EQ(image.InputFormats()[1].quality, 0.75f);
  EXPECT_STREQ(image.OutputFormats()[0].MIME, "image/x-be-bitmap");
}

TEST(TranslatorImageTest, CallsReachTheAddOn) {
  TranslatorImage image;
  ASSERT_EQ(image.Load(add_on("kit_fake_translator").c_str()), B_OK) << add_on_error_text();

  BMallocIO source;
  fill(&source, "Fake data");
  translator_info info;
  // Cleared first, so the type and name checked afterwards can only have come from Identify.
  memset(&info, 0, sizeof(info));
  EXPECT_EQ(image.Identify(&source, nullptr, nullptr, &info, 0), B_OK);
  EXPECT_EQ(info.type, kFakeType);
  EXPECT_STREQ(info.name, "Fake input");
  // The first Identify may have moved the position, so the stream is rewound before each further
  // call that reads it.
  source.Seek(0, SEEK_SET);
  EXPECT_EQ(image.Identify(&source, nullptr, nullptr, &info, 'TEXT'), B_NO_TRANSLATOR);

  BMallocIO destination;
  source.Seek(0, SEEK_SET);
  EXPECT_EQ(image.Translate(&source, &info, nullptr, 'bits', &destination), B_OK);
  // The fake writes the four letters of the requested type and then the whole input, so one
  // comparison shows that the type, the source and the destination all arrived.
  EXPECT_EQ(contents(destination), "bitsFake data");

  // A non-null marker that is never dereferenced. Finding nullptr afterwards proves that the
  // add-on wrote through the pointer, which a view that started as null could not show.
  BView* view = reinterpret_cast<BView*>(0x1);
  BRect extent;
  EXPECT_EQ(image.MakeConfig(nullptr, &view, &extent), B_ERROR);
  EXPECT_EQ(view, nullptr);
  // The extent is filled in although the call returns B_ERROR. A BRect includes its edges, so this
  // one covers 100 by 50 pixels.
  EXPECT_EQ(extent, BRect(0, 0, 99, 49));
}

TEST(TranslatorImageTest, EachMissingNameIsNamed) {
  for (const char* name : kExportedNames) {
    SCOPED_TRACE(name);
    TranslatorImage image;
    std::string path = add_on(std::string("kit_fake_translator_without_") + name);
    EXPECT_EQ(image.Load(path.c_str()), B_MISSING_SYMBOL);
    ASSERT_NE(image.MissingName(), nullptr);
    EXPECT_STREQ(image.MissingName(), name);
    EXPECT_FALSE(image.IsLoaded());
    // The other seven names do exist in the file, yet after a failed load none of them may be left
    // usable.
    EXPECT_EQ(image.Name(), nullptr);
  }
}

TEST(TranslatorImageTest, ANameOfTheWrongKindIsMissing) {
  TranslatorImage image;
  // The status is the same as for an absent symbol, so a caller learns which name is at fault only
  // from MissingName.
  EXPECT_EQ(image.Load(add_on("kit_fake_translator_identify_as_data").c_str()), B_MISSING_SYMBOL);
  EXPECT_STREQ(image.MissingName(), "Identify");
  EXPECT_FALSE(image.IsLoaded());
}

TEST(TranslatorImageTest, AFileThatIsNoAddOnFails) {
  TranslatorImage image;
  EXPECT_EQ(image.Load(add_on("no_such_translator").c_str()), B_ENTRY_NOT_FOUND);
  // A null MissingName separates a file that could not be loaded at all from an add-on that loaded
  // but lacks a symbol.
  EXPECT_EQ(image.MissingName(), nullptr);
  orvent_test::TempDir scratch;
  orvent_test::write_file(scratch.file("text"), "plain text");
  // The same object is used again after its failed load. This file exists but holds plain text, so
  // the status differs from the one for an absent file.
  EXPECT_EQ(image.Load(scratch.file("text").c_str()), B_NOT_AN_EXECUTABLE);
  EXPECT_FALSE(image.IsLoaded());
}

// Checks the state shared by an image that was never loaded and one that was unloaded: getters
// give null or 0, and calls give B_NO_INIT.
void expect_nothing_to_call(const TranslatorImage& image) {
  EXPECT_FALSE(image.IsLoaded());
  EXPECT_EQ(image.Name(), nullptr);
  EXPECT_EQ(image.Info(), nullptr);
  EXPECT_EQ(image.Version(), 0);
  EXPECT_EQ(TranslatorImage::CountFormats(image.InputFormats()), 0);
  BMallocIO stream;
  translator_info info;
  BView* view = nullptr;
  BRect extent;
  EXPECT_EQ(image.Identify(&stream, nullptr, nullptr, &info, 0), B_NO_INIT);
  EXPECT_EQ(image.Translate(&stream, &info, nullptr, 0, &stream), B_NO_INIT);
  EXPECT_EQ(image.MakeConfig(nullptr, &view, &extent), B_NO_INIT);
}

// Before a load and after an unload nothing is there to call, and asking does no harm.
TEST(TranslatorImageTest, UnloadedImageAnswersNoInit) {
  TranslatorImage never;
  expect_nothing_to_call(never);
  TranslatorImage image;
  ASSERT_EQ(image.Load(add_on("kit_fake_translator").c_str()), B_OK);
  // The id is kept before Unload so that the system can be asked about it afterwards. If
  // unload_add_on accepted it, the image would have been left open.
  image_id id = image.Image();
  EXPECT_EQ(image.Unload(), B_OK);
  EXPECT_EQ(unload_add_on(id), B_BAD_IMAGE_ID) << "the file is still loaded";
  expect_nothing_to_call(image);
  EXPECT_EQ(image.Unload(), B_OK);  // twice is harmless
}

TEST(TranslatorImageTest, LoadingAgainReplacesTheOldImage) {
  TranslatorImage image;
  ASSERT_EQ(image.Load(add_on("kit_fake_translator").c_str()), B_OK);
  image_id first = image.Image();
  ASSERT_EQ(image.Load(add_on("kit_fake_translator").c_str()), B_OK);
  // Loading the same file twice must give a fresh id. The old id is then tried with unload_add_on
  // to show that the object released it.
  EXPECT_NE(image.Image(), first);
  EXPECT_EQ(unload_add_on(first), B_BAD_IMAGE_ID) << "the first load was not unloaded";
  EXPECT_STREQ(image.Name(), "Fake");
  // A failed load also gives up the image held before it: the object ends up empty instead of
  // falling back to the working add-on.
  EXPECT_EQ(image.Load(add_on("kit_fake_translator_without_Translate").c_str()), B_MISSING_SYMBOL);
  EXPECT_FALSE(image.IsLoaded());
}

TEST(TranslatorImageTest, CountFormatsStopsAtTheZeroRow) {
  // Three rows for at most two formats: the last stays zero and ends the count. With all rows zero
  // the result is 0, and with types in rows 0 and 1 it is 2. Filling row 2 as well would send the
  // count past the end of the vector.
  std::vector<translation_format> table(3);
  memset(table.data(), 0, table.size() * sizeof(translation_format));
  EXPECT_EQ(TranslatorImage::CountFormats(table.data()), 0);
  table[0].type = 'abcd';
  table[1].type = 'efgh';
  EXPECT_EQ(TranslatorImage::CountFormats(table.data()), 2);
  EXPECT_EQ(TranslatorImage::CountFormats(nullptr), 0);
}

TEST(TranslatorImageTest, LoadsTheRealAddOn) {
  TranslatorImage image;
  ASSERT_EQ(image.Load(KIT_ORVENT_ADD_ON), B_OK)
      << "missing " << (image.MissingName() ? image.MissingName() : "nothing") << ": "
      << add_on_error_text();
  EXPECT_STREQ(image.Name(), "Orvent");
  EXPECT_EQ(image.Version(), orvent_test::addon_version());
  EXPECT_GT(strlen(image.Info()), 0u);
  ASSERT_EQ(TranslatorImage::CountFormats(image.InputFormats()), 2);
  ASSERT_EQ(TranslatorImage::CountFormats(image.OutputFormats()), 2);
  // Input and output tables must list the same two formats in the same order, PostScript first and
  // the bitmap second.
  for (const translation_format* table : {image.InputFormats(), image.OutputFormats()}) {
    orvent_test::expect_table_row(table[0], orvent_test::kExpectedPostScript);
    orvent_test::expect_table_row(table[1], orvent_test::kExpectedBitmap);
  }
  // A bitmap stream needs no Ghostscript to be recognised.
  BMallocIO source;
  // Builds 32 bytes, the four letters and 28 zeroes. The zeroes come from the counted string
  // constructor because a literal converted to std::string would end at its first zero byte.
  fill(&source, std::string("bits") + std::string(28, '\0'));
  translator_info info;
  EXPECT_EQ(image.Identify(&source, nullptr, nullptr, &info, 0), B_OK);
  orvent_test::expect_identified(info, orvent_test::kExpectedBitmap);
  EXPECT_EQ(image.Unload(), B_OK);
}

}  // namespace
