// What the add-on should say about itself, written once for every test that checks it: one
// expected row per kind of data, and its version as it reads it from the add-on.
#ifndef ORVENT_TESTS_EXPECTED_IDENTITY_H
#define ORVENT_TESTS_EXPECTED_IDENTITY_H

#include <string>

#include <TranslationDefs.h>

namespace orvent_test {

struct ExpectedFormat {
  uint32 type;
  uint32 group;
  float quality;
  float capability;
  const char* mime;
  const char* name;            // in the format tables
  const char* identifiedName;  // in what Identify answers
};

extern const ExpectedFormat kExpectedPostScript;
extern const ExpectedFormat kExpectedBitmap;

// Field by field against a row of a format table, or against what Identify filled in.
void expect_table_row(const translation_format& row, const ExpectedFormat& expected);
void expect_identified(const translator_info& info, const ExpectedFormat& expected);

// A type code as hosts print it: 'bits'.
std::string type_code_text(uint32 type);

// translatorVersion as build/Orvent exports it; the file is loaded, read and let go once.
int32 addon_version();
// A version as it is shown, translatorVersion / 100 through the format: "%.2f" gives "0.31".
std::string shown_version(int32 version, const char* format);

}  // namespace orvent_test

#endif
