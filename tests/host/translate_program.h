// Running build/translate as a person would, and the files its tests feed it.
#ifndef ORVENT_TESTS_HOST_TRANSLATE_PROGRAM_H
#define ORVENT_TESTS_HOST_TRANSLATE_PROGRAM_H

#include <SupportDefs.h>

#include <string>
#include <vector>

#include "support/test_support.h"

namespace host_test {

// As translate prints a status: its words, from the kit's list, and its name.
constexpr char kNoTranslator[] = "No translator for this data (B_NO_TRANSLATOR)";
// The same for data of a kind neither translate nor Orvent reads, with what they read.
constexpr char kUnknownKind[] =
    "No translator for this data (B_NO_TRANSLATOR); translate reads PNG, PPM, PGM and PBM "
    "pictures and EPS with a DOS header, and Orvent reads (Encapsulated) PostScript and Be "
    "Bitmap format";
std::string status_text(const char* name, status_t value);
#define STATUS_TEXT(status) host_test::status_text(#status, status)

std::string translate_path();
std::string test_add_on(const std::string& leaf);  // an add-on of tests/host/add_ons

// build/translate with these arguments and extra "NAME=value" environment entries.
orvent_test::ProgramResult run_translate(const std::vector<std::string>& arguments,
                                         const std::vector<std::string>& environment = {});

// How the file system makes translate's new files: unnamed, as this machine's do (O_TMPFILE),
// or named, as one without unnamed files, which a seccomp filter stands in for.
enum class NewFiles { kUnnamed, kNamed };
constexpr NewFiles kBothKindsOfNewFiles[] = {NewFiles::kUnnamed, NewFiles::kNamed};
const char* new_files_label(NewFiles newFiles);

// The command that runs build/translate so: the program, behind the filter where it is named.
std::vector<std::string> translate_command(NewFiles newFiles);
orvent_test::ProgramResult run_translate(NewFiles newFiles,
                                         const std::vector<std::string>& arguments,
                                         const std::vector<std::string>& environment = {});
// Started as a shell starts it, its output into the files named; the process id, or -1.
pid_t start_translate(NewFiles newFiles, const std::vector<std::string>& arguments,
                      const std::vector<std::string>& environment = {},
                      const std::string& out = "/dev/null", const std::string& err = "/dev/null");

// "ORVENT_LIB_DIR=..." pointing at the fake Ghostscript library.
std::string fake_library_entry();
// "ORVENT_LIB_DIR=..." pointing at the build's Ghostscript adapter.
std::string library_entry();

// Runs translate OPTIONS DIR/in DIR/OUT_LEAF on `content` and expects it refused as bad data:
// exit status 1, the one line "translate: DIR/SUBJECT_LEAF: MESSAGE: B_BAD_DATA (...)" on
// standard error, and nothing but IN left in the directory.
void expect_bad_data_refusal(const std::string& content, const std::vector<std::string>& options,
                             const std::string& outLeaf, const std::string& subjectLeaf,
                             const std::string& message);

// A width x height bitmap stream whose pixels differ from one another.
std::string sample_bitmap(int width, int height);
// A small PostScript document with its bounding box comment.
std::string sample_postscript();

// The names in a directory, sorted.
std::vector<std::string> directory_entries(const std::string& path);

bool contains(const std::string& text, const std::string& part);
bool starts_with(const std::string& text, const std::string& front);
bool ends_with(const std::string& text, const std::string& back);

// The lines of a text.
std::vector<std::string> lines_of(const std::string& text);

}  // namespace host_test

#endif
