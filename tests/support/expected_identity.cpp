/*
 * Holds the expected descriptions of the two data formats and compares the add-on's answers with
 * them. Table rows and Identify's answers go through one template, which differs only in the name
 * it is given. The version is read from the built add-on, so tests need no number of their own.
 */
#include "support/expected_identity.h"

#include <dlfcn.h>
#include <stdio.h>

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace orvent_test {

const ExpectedFormat kExpectedPostScript = {'EPS ',
                                            'bits',
                                            0.6f,
                                            0.6f,
                                            "application/postscript",
                                            "(Encapsulated) PostScript",
                                            "(Encapsulated) PostScript"};
const ExpectedFormat kExpectedBitmap = {'bits',
                                        'bits',
                                        0.9f,
                                        0.1f,
                                        "image/x-be-bitmap",
                                        "Be Bitmap format",
                                        "B_TRANSLATOR_BITMAP"};

namespace {

// A table row and Identify's answer have fields of the same names, but for the name given.
template <typename Answer>
void expect_fields(const Answer& answer, const ExpectedFormat& expected, const char* name) {
  // Both public checks share the lines below, so the trace tells which expected name a failure
  // belongs to.
  SCOPED_TRACE(std::string("expecting ") + name);
  EXPECT_EQ(answer.type, expected.type);
  EXPECT_EQ(answer.group, expected.group);
  EXPECT_FLOAT_EQ(answer.quality, expected.quality);
  EXPECT_FLOAT_EQ(answer.capability, expected.capability);
  EXPECT_STREQ(answer.MIME, expected.mime);
  EXPECT_STREQ(answer.name, name);
}

}  // namespace

void expect_table_row(const translation_format& row, const ExpectedFormat& expected) {
  expect_fields(row, expected, expected.name);
}

// For the bitmap format this name differs from the table's: "B_TRANSLATOR_BITMAP", not "Be Bitmap
// format".
void expect_identified(const translator_info& info, const ExpectedFormat& expected) {
  expect_fields(info, expected, expected.identifiedName);
}

std::string type_code_text(uint32 type) {
  // The highest byte is the first character; two quotes, four characters and the final zero make
  // seven.
  char text[7] = {'\'', (char)(type >> 24), (char)(type >> 16), (char)(type >> 8), (char)type,
                  '\'', '\0'};
  return text;
}

int32 addon_version() {
  // Runs at the first call only. A failure is therefore reported in the test that asks first, and
  // later callers just get -1.
  static const int32 version = [] {
    std::string path = build_dir() + "/Orvent";
    void* addon = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (addon == nullptr) {
      ADD_FAILURE() << "cannot load " << path << ": " << dlerror();
      return (int32)-1;
    }
    const int32* exported = static_cast<const int32*>(dlsym(addon, "translatorVersion"));
    // Copied before dlclose, since the pointer leads into the add-on's memory.
    int32 value = exported != nullptr ? *exported : -1;
    if (exported == nullptr) ADD_FAILURE() << path << " exports no translatorVersion";
    dlclose(addon);
    return value;
  }();
  return version;
}

std::string shown_version(int32 version, const char* format) {
  char text[32];
  // 100.0 keeps the fraction: 31 / 100 in integers would be 0. The format must take exactly one
  // double.
  snprintf(text, sizeof(text), format, version / 100.0);
  return text;
}

}  // namespace orvent_test
