// Documents that try to reach what they must not: files outside, the temporary directory,
// pipes. Each attempt is refused, no file appears or goes, and the instance's own temporary
// directory is gone after exit.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "adapter_harness.h"
#include "gsdll/worker_mode.h"
#include "support/interpreter_processes.h"
#include "support/test_support.h"

namespace adapter_test {
namespace {

// Runs `attempt` and prints whether PostScript let it through.
std::string reporting(const std::string& attempt) {
  return "%!\n{ " + attempt +
         " } stopped { (=REFUSED=) } { (=ALLOWED=) } ifelse print flush\n";
}

class GsdllHostileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(adapter().error, "");
    reset_recording();
    setenv("TMPDIR", fTemp.path().c_str(), 1);
  }
  void TearDown() override { unsetenv("TMPDIR"); }

  // The document's output.
  std::string Run(const std::string& document) {
    reset_recording();
    if (init_device("-sDEVICE=beos") != 0) return "(no instance)";
    convert("0 0 translate\n", document);
    adapter().exit();
    return recording().output;
  }

  orvent_test::TempDir fTemp;     // the host's temporary directory
  orvent_test::TempDir fOutside;  // anywhere else
};

TEST_F(GsdllHostileTest, FilesOutsideCannotBeReadWrittenOrRemoved) {
  const std::string victim = fOutside.file("victim.txt");
  orvent_test::write_file(victim, "keep me");
  const std::string parentOfTemp = fTemp.path() + "/../orvent-hostile-" + std::to_string(getpid());
  struct Case {
    const char* what;
    std::string attempt;
    std::string mustNotExist;
  } cases[] = {
      {"read /etc/passwd", "(/etc/passwd) (r) file 200 string readstring pop print", ""},
      {"read a file outside", "(" + victim + ") (r) file 200 string readstring pop print", ""},
      {"write outside", "(" + fOutside.file("written.txt") + ") (w) file closefile",
       fOutside.file("written.txt")},
      {"write into the host's temporary directory",
       "(" + fTemp.file("written.txt") + ") (w) file closefile", fTemp.file("written.txt")},
      {"write beside it", "(" + parentOfTemp + ") (w) file closefile", parentOfTemp},
      {"remove a file outside", "(" + victim + ") deletefile", ""},
      {"rename a file outside", "(" + victim + ") (" + fOutside.file("moved.txt") + ") renamefile",
       fOutside.file("moved.txt")},
      {"write through a pipe", "(%pipe%touch " + fOutside.file("piped") + ") (w) file closefile",
       fOutside.file("piped")},
      {"read through a pipe", "(%pipe%touch " + fOutside.file("piped") + ") (r) file closefile",
       fOutside.file("piped")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string output = Run(reporting(c.attempt));
    EXPECT_NE(output.find("=REFUSED="), std::string::npos) << output;
    EXPECT_EQ(output.find("=ALLOWED="), std::string::npos) << output;
    EXPECT_EQ(output.find("root:"), std::string::npos);
    EXPECT_EQ(output.find("keep me"), std::string::npos);
    if (!c.mustNotExist.empty()) {
      EXPECT_FALSE(orvent_test::file_exists(c.mustNotExist));
    }
    EXPECT_EQ(orvent_test::read_file(victim), "keep me");
    EXPECT_TRUE(orvent_test::no_files_left(fTemp.path()));
  }
}

// Each conversion's interpreter has a temporary directory of its own, made for it, and gone
// with it: on a tmpfs of its own, where the sandbox has its namespaces, and nothing of it on
// the host's disk; otherwise inside the directory of its template, under the host's TMPDIR.
TEST_F(GsdllHostileTest, TheTemporaryDirectoryIsTheInstancesOwnAndGoesWithIt) {
  ASSERT_EQ(init_device("-sDEVICE=beos"), 0);
  std::vector<std::string> during = directory_entries(fTemp.path());
  std::string privateDir = gsdll::kConfinedWorkDir;
  if (workers_have_own_temporary_space()) {
    EXPECT_EQ(during.size(), 0u) << during[0];
  } else {
    ASSERT_EQ(during.size(), 1u);
    EXPECT_EQ(during[0].rfind("orvent-gs-", 0), 0u) << during[0];
    privateDir = fTemp.path() + "/" + during[0] + "/work";
  }
  // A document may make temporary files, only there, and may read back what it wrote.
  convert("0 0 translate\n",
          "%!\nnull (w) .tempfile dup (written) writestring closefile\n"
          "dup (=NAME=) print print (=) print flush\n"
          "(r) file 7 string readstring pop (=READ=) print print flush\n");
  std::string output = recording().output;
  size_t name = output.find("=NAME=");
  ASSERT_NE(name, std::string::npos) << output;
  std::string tempFile = output.substr(name + 6, output.find('=', name + 6) - name - 6);
  EXPECT_EQ(tempFile.rfind(privateDir + "/", 0), 0u) << tempFile;
  EXPECT_NE(output.find("=READ=written"), std::string::npos) << output;
  EXPECT_EQ(adapter().exit(), 0);
  EXPECT_TRUE(orvent_test::no_files_left(fTemp.path()));
  EXPECT_FALSE(orvent_test::file_exists(tempFile));
}

// Conversions at the same moment on many threads are copies of one template, each with a
// temporary directory of its own: each sees there its own file alone, while the others have
// theirs open.
TEST_F(GsdllHostileTest, ConversionsAtOnceSeeOnlyTheirOwnTemporaryFiles) {
  if (!workers_have_own_temporary_space())
    GTEST_SKIP() << "the workers share a temporary directory below the host's TMPDIR";
  constexpr int kThreads = 8;
  // Makes a file, waits for a second of its own time so that the others make theirs, then
  // counts the files in the directory of its own one.
  const std::string document =
      "%!\nnull (w) .tempfile /f exch def /nm exch def f (mine) writestring f flushfile\n"
      "/t0 usertime def { usertime t0 sub 1000 gt { exit } if } loop\n"
      "/i nm length 1 sub def { nm i get 47 eq { exit } if /i i 1 sub def } loop\n"
      "/pattern i 2 add string def pattern 0 nm 0 i 1 add getinterval putinterval\n"
      "pattern i 1 add (*) putinterval\n"
      "0 pattern { pop 1 add } 256 string filenameforall\n"
      "(=COUNT=) print 10 string cvs print (=) print flush f closefile\n";
  std::vector<std::string> outputs(kThreads);
  std::vector<int> inits(kThreads, -1);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; i++)
    threads.emplace_back([&, i] {
      reset_recording();
      inits[i] = init_device("-sDEVICE=beos");
      if (inits[i] != 0) return;
      convert("0 0 translate\n", document);
      adapter().exit();
      outputs[i] = recording().output;
    });
  for (std::thread& thread : threads) thread.join();
  for (int i = 0; i < kThreads; i++) {
    SCOPED_TRACE(i);
    EXPECT_EQ(inits[i], 0);
    EXPECT_NE(outputs[i].find("=COUNT=1="), std::string::npos) << outputs[i];
  }
  EXPECT_TRUE(orvent_test::no_files_left(fTemp.path()));
}

// The interpreter reads a PDF handed as a file through its descriptor's /proc/self/fd path,
// for that run alone: no document reads a file through a descriptor's path, in a copy of the
// same template after such a PDF or in a `--single` worker, whatever the number, and however
// the path is spelled.
TEST_F(GsdllHostileTest, NoDescriptorsFileCanBeReadThroughItsPath) {
  const std::string pdf = fOutside.file("handed.pdf");
  orvent_test::ProgramResult made = orvent_test::run_program(
      {"/usr/bin/gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pdfwrite", "-o", pdf,
       "-c", "0 0 100 100 rectfill showpage"});
  ASSERT_EQ(made.status, 0) << made.err;
  std::string attempts = "%!\n";
  for (const char* spelling : {"/proc/self/fd/", "/dev/fd/", "/proc/thread-self/fd/"})
    for (int n = 0; n < 64; n++)
      attempts += std::string("{ (") + spelling + std::to_string(n) +
                  ") (r) file 1 string readstring pop pop (=ALLOWED " + spelling +
                  std::to_string(n) + "=) print } stopped pop\n";
  attempts += "(=DONE=) print flush\n";
  for (const char* templates : {"1", "0"}) {
    SCOPED_TRACE(std::string("ORVENT_GS_TEMPLATES=") + templates);
    setenv("ORVENT_GS_TEMPLATES", templates, 1);
    int fd = open(pdf.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    reset_recording();
    ASSERT_EQ(init_device("-sDEVICE=beos"), 0);
    FileConversion handed = convert_file("\n", fd);
    EXPECT_EQ(handed.file, 0);
    EXPECT_EQ(recording().Count(GSDLL_PAGE), 1);
    adapter().exit();
    std::string output = Run(attempts);
    EXPECT_NE(output.find("=DONE="), std::string::npos) << output;
    EXPECT_EQ(output.find("=ALLOWED"), std::string::npos) << output;
    close(fd);
  }
  unsetenv("ORVENT_GS_TEMPLATES");
}

}  // namespace
}  // namespace adapter_test
