// What many tests need: where things are, scratch directories, running programs.
#ifndef ORVENT_TESTS_TEST_SUPPORT_H
#define ORVENT_TESTS_TEST_SUPPORT_H

#include <sys/types.h>

#include <string>
#include <vector>

#include <DataIO.h>

namespace orvent_test {

// The build directory (build/), the source tree and the shared corpus, from the environment
// ctest gives every test.
std::string build_dir();
std::string source_dir();
std::string corpus_dir();
// The corpus file's path, or "" when the corpus is not there (a test then skips).
std::string corpus_file(const std::string& name);

// A fresh directory, removed with everything in it when the object goes.
class TempDir {
 public:
  TempDir();
  // Made inside `parent` rather than the temporary directory.
  explicit TempDir(const std::string& parent);
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return fPath; }
  std::string file(const std::string& leaf) const { return fPath + "/" + leaf; }

 private:
  std::string fPath;
};

std::string read_file(const std::string& path);
// The names in a directory, hidden ones too, but for "." and ".."; none for a missing one.
std::vector<std::string> directory_entries(const std::string& directory);
void write_file(const std::string& path, const std::string& content);
bool file_exists(const std::string& path);

// The bytes a memory stream holds.
std::string contents(const BMallocIO& stream);

struct ProgramResult {
  int status = -1;  // exit status, or -1 when the program did not exit normally
  std::string out;
  std::string err;
};

// Runs a program with arguments and extra "NAME=value" environment entries, without a shell,
// and collects what it wrote.
ProgramResult run_program(const std::vector<std::string>& argv,
                          const std::vector<std::string>& environment = {},
                          const std::string& input = "");

// Starts a program as a shell would, every signal at its default, with extra "NAME=value"
// environment entries and its standard output and error written to the files named; its
// process id, or -1. The caller waits for it.
pid_t start_program(const std::vector<std::string>& argv,
                    const std::vector<std::string>& environment = {},
                    const std::string& out = "/dev/null", const std::string& err = "/dev/null");

}  // namespace orvent_test

#define SKIP_WITHOUT_CORPUS(path)                                                        \
  do {                                                                                   \
    if ((path).empty()) GTEST_SKIP() << "the shared corpus is not here: " << orvent_test::corpus_dir(); \
  } while (0)

#endif
