#include "translate_program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "support/bitmap_stream.h"

namespace host_test {

std::string status_text(const char* name, status_t value) {
  const char* words = ::status_text(value);
  return std::string(words != nullptr ? words : "(no words)") + " (" + name + ")";
}

std::string translate_path() { return orvent_test::build_dir() + "/translate"; }

std::string test_add_on(const std::string& leaf) {
  return std::string(HOST_TEST_ADD_ON_DIR) + "/" + leaf;
}

orvent_test::ProgramResult run_translate(const std::vector<std::string>& arguments,
                                         const std::vector<std::string>& environment) {
  std::vector<std::string> argv = {translate_path()};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return orvent_test::run_program(argv, environment);
}

const char* new_files_label(NewFiles newFiles) {
  return newFiles == NewFiles::kUnnamed ? "unnamed new files" : "named new files";
}

std::vector<std::string> translate_command(NewFiles newFiles) {
  if (newFiles == NewFiles::kNamed) return {HOST_REFUSE_UNNAMED_FILES, translate_path()};
  return {translate_path()};
}

orvent_test::ProgramResult run_translate(NewFiles newFiles,
                                         const std::vector<std::string>& arguments,
                                         const std::vector<std::string>& environment) {
  std::vector<std::string> argv = translate_command(newFiles);
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return orvent_test::run_program(argv, environment);
}

pid_t start_translate(NewFiles newFiles, const std::vector<std::string>& arguments,
                      const std::vector<std::string>& environment, const std::string& out,
                      const std::string& err) {
  std::vector<std::string> argv = translate_command(newFiles);
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return orvent_test::start_program(argv, environment, out, err);
}

std::string fake_library_entry() {
  return std::string("ORVENT_LIB_DIR=") + HOST_FAKE_LIBRARY_DIR;
}

std::string library_entry() { return "ORVENT_LIB_DIR=" + orvent_test::build_dir() + "/lib"; }

void expect_bad_data_refusal(const std::string& content, const std::vector<std::string>& options,
                             const std::string& outLeaf, const std::string& subjectLeaf,
                             const std::string& message) {
  orvent_test::TempDir dir;
  orvent_test::write_file(dir.file("in"), content);
  std::vector<std::string> arguments = options;
  arguments.insert(arguments.end(), {dir.file("in"), dir.file(outLeaf)});
  orvent_test::ProgramResult result = run_translate(arguments);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "translate: " + dir.file(subjectLeaf) + ": " + message + ": " +
                            STATUS_TEXT(B_BAD_DATA) + "\n");
  EXPECT_EQ(directory_entries(dir.path()), std::vector<std::string>{"in"});
}

std::string sample_bitmap(int width, int height) {
  std::string pixels;
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x++) pixels += {(char)x, (char)y, (char)(x ^ y), (char)0xFF};
  return orvent_test::bitmap_stream(width, height, pixels);
}

std::string sample_postscript() {
  return "%!PS-Adobe-3.0 EPSF-3.0\n"
         "%%BoundingBox: 0 0 20 10\n"
         "%%EndComments\n"
         "0 0 moveto 20 10 lineto stroke\n"
         "showpage\n"
         "%%EOF\n";
}

std::vector<std::string> directory_entries(const std::string& path) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

bool starts_with(const std::string& text, const std::string& front) {
  return text.compare(0, front.size(), front) == 0;
}

bool ends_with(const std::string& text, const std::string& back) {
  return text.size() >= back.size() && text.compare(text.size() - back.size(), back.size(), back) == 0;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace host_test
