// The interpreter's life across conversions and hosts: each conversion in one host meets an
// interpreter exactly as a fresh process would, whatever the one before it did; nothing of it
// outlives its host, however the host ends; and nothing a host sets reaches it to weaken its
// sandbox or lift its limits.
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <dirent.h>
#include <fstream>
#include <glob.h>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "reference_render.h"
#include "render_fixture.h"
#include "support/interpreter_processes.h"

namespace {

using orvent_test::corpus_file;
using orvent_test::TempDir;

std::string translate_program() { return orvent_test::build_dir() + "/translate"; }

class InterpreterLifeTest : public testing::Test {
 protected:
  void SetUp() override {
    // The same settings for this process and for the fresh ones: plain rendering.
    orvent_test::write_file(fScratch.file("Orvent_Settings"), "resample = 0\n");
    set_antialiasing(0, 0);
  }
  TempDir fScratch;
};

TEST_F(InterpreterLifeTest, ConversionsInOneHostGiveWhatAFreshProcessGives) {
  for (const char* name : {"golfer.eps", "groff-ls-man.ps", "snowflak.ps", "libtasn1-manual.pdf",
                           "gnuplot-landscape.pdf", "text_graphic_image.pdf"}) {
    SCOPED_TRACE(name);
    std::string path = corpus_file(name);
    SKIP_WITHOUT_CORPUS(path);
    std::string fresh = fresh_rendering(path, fScratch);
    ASSERT_FALSE(fresh.empty());
    for (int round = 0; round < 2; round++) {
      std::string stream;
      ASSERT_EQ(render_file(path, &stream), B_OK);
      EXPECT_TRUE(stream == fresh) << "conversion " << round + 1 << " differs";
    }
  }
}

// What a document leaves in its interpreter dies with the interpreter's copy: the next
// document meets the interpreter as it was when it started.
TEST_F(InterpreterLifeTest, AfterAHostileDocumentTheNextRendersAsInAFreshProcess) {
  std::string ordinary = corpus_file("golfer.eps");
  SKIP_WITHOUT_CORPUS(ordinary);
  std::string fresh = fresh_rendering(ordinary, fScratch);
  ASSERT_FALSE(fresh.empty());
  setenv("ORVENT_GS_TIME_LIMIT", "2", 1);
  struct Case {
    const char* label;
    std::string document;
    bool crash;  // the interpreter is killed as a crash would end it
    status_t status;
    const char* said;  // in the message, where one is expected
  };
  const Case cases[] = {
      {"showpage redefined in global memory",
       "%!PS\ntrue setglobal globaldict /showpage { 1 0 0 setrgbcolor clippath fill } put\n"
       "globaldict /rectfill { pop pop pop pop } put false setglobal\nshowpage\n",
       false, B_OK, nullptr},
      {"a page device of its own",
       "%!PS\n<< /PageSize [50 50] /HWResolution [10 10] >> setpagedevice showpage\n", false,
       B_OK, nullptr},
      {"a document that never ends", "%!PS\n{} loop\n", false, B_TIMED_OUT, "time limit"},
      {"an interpreter that crashes", "%!PS\n{ 1 pop } loop\n", true, B_ERROR,
       "interpreter stopped"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The interpreter of the case before goes first, so that only this one can be struck.
    ASSERT_TRUE(orvent_test::interpreters_end());
    std::thread crasher;
    std::atomic<bool> crashed{false};
    if (c.crash)
      crasher = std::thread([&crashed] {
        for (int tries = 0; tries < 200; tries++) {
          std::vector<pid_t> interpreters = orvent_test::interpreter_processes();
          if (!interpreters.empty()) {
            usleep(100 * 1000);
            crashed = kill(interpreters[0], SIGSEGV) == 0;
            return;
          }
          usleep(10 * 1000);
        }
      });
    Rendered hostile = render_telling(c.document);
    if (crasher.joinable()) crasher.join();
    EXPECT_EQ(crashed.load(), c.crash);
    EXPECT_EQ(hostile.status, c.status) << hostile.err;
    if (c.said != nullptr) {
      EXPECT_NE(hostile.err.find(c.said), std::string::npos) << hostile.err;
    }
    std::string after;
    ASSERT_EQ(render_file(ordinary, &after), B_OK);
    EXPECT_TRUE(after == fresh) << "the next document renders otherwise";
  }
  unsetenv("ORVENT_GS_TIME_LIMIT");
}

// The processes anywhere on the machine whose environment names this directory: the
// interpreters and templates of a host that was given it as its TMPDIR.
std::vector<pid_t> processes_using(const std::string& directory) {
  std::vector<pid_t> found;
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return found;
  while (struct dirent* entry = readdir(proc)) {
    pid_t pid = atoi(entry->d_name);
    if (pid <= 0) continue;
    std::ifstream environment(std::string("/proc/") + entry->d_name + "/environ",
                              std::ios::binary);
    std::string variable;
    while (std::getline(environment, variable, '\0'))
      if (variable.find(directory) != std::string::npos) {
        found.push_back(pid);
        break;
      }
  }
  closedir(proc);
  return found;
}

// What the host left in `temporary`, once what is ending has had a moment: its processes and
// its files, one a line; empty when nothing is left.
std::string left_of_the_host(const std::string& temporary) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!processes_using(temporary).empty() ||
         !orvent_test::directory_entries(temporary).empty()) {
    if (std::chrono::steady_clock::now() >= deadline) {
      std::string left;
      for (pid_t pid : processes_using(temporary)) left += "process " + std::to_string(pid) + "\n";
      for (const std::string& file : orvent_test::files_below(temporary)) left += file + "\n";
      return left.empty() ? "an empty directory\n" : left;
    }
    usleep(10 * 1000);
  }
  return "";
}

pid_t start_translate(const std::vector<std::string>& arguments,
                      const std::vector<std::string>& environment) {
  std::vector<std::string> argv = {translate_program()};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return orvent_test::start_program(argv, environment);
}

// A host that ends, however it ends, leaves no interpreter, no template and no temporary
// file: not the interpreter's directory, and not the new file that would have become OUT,
// which has no name while it is written (after SIGKILL too, which nothing can answer).
// translate converting one page runs a `--single` worker; asked to, it forks a copy of a
// template instead.
TEST_F(InterpreterLifeTest, NothingOutlivesTheHostHoweverItEnds) {
  std::string pdf = corpus_file("libtasn1-manual.pdf");
  SKIP_WITHOUT_CORPUS(pdf);
  for (const char* templates : {"ORVENT_GS_TEMPLATES=0", "ORVENT_GS_TEMPLATES=1"}) {
    SCOPED_TRACE(templates);
    {
      TempDir temporary;
      orvent_test::ProgramResult result = orvent_test::run_program(
          {translate_program(), pdf, fScratch.file("out.png")},
          {"TMPDIR=" + temporary.path(), templates});
      ASSERT_EQ(result.status, 0) << result.err;
      EXPECT_EQ(left_of_the_host(temporary.path()), "");
    }
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGKILL}) {
      SCOPED_TRACE(strsignal(signal));
      TempDir temporary, output;
      // Large enough to take a while: the signal comes while the page is drawn.
      pid_t host = start_translate({"--resolution", "900", pdf, output.file("out.png")},
                                   {"TMPDIR=" + temporary.path(), templates});
      ASSERT_GT(host, 0);
      // The interpreter's directory is there once it has started, and the page is drawn for
      // a while after.
      bool started = false;
      for (int waited = 0; waited < 5000 && !started; waited += 5) {
        started = !orvent_test::directory_entries(temporary.path()).empty();
        if (!started) usleep(5 * 1000);
      }
      EXPECT_TRUE(started) << "no interpreter started";
      usleep(50 * 1000);
      kill(host, signal);
      int status = 0;
      waitpid(host, &status, 0);
      EXPECT_TRUE(WIFSIGNALED(status));
      EXPECT_EQ(left_of_the_host(temporary.path()), "");
      EXPECT_TRUE(orvent_test::directory_entries(output.path()).empty());
    }
  }
}

// translate --all-pages keeps the copy that delivered a page waiting at it for the next: that
// copy does not outlive its host either, whether the host ends as it should or is ended
// between pages.
TEST_F(InterpreterLifeTest, NothingOutlivesAHostConvertingEveryPage) {
  std::string groff = corpus_file("groff-ls-man.ps");
  std::string pdf = corpus_file("libtasn1-manual.pdf");
  SKIP_WITHOUT_CORPUS(pdf);
  {
    TempDir temporary, output;
    orvent_test::ProgramResult result = orvent_test::run_program(
        {translate_program(), "--all-pages", groff, output.file("page.png")},
        {"TMPDIR=" + temporary.path()});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(orvent_test::directory_entries(output.path()).size(), 4u);
    EXPECT_EQ(left_of_the_host(temporary.path()), "");
  }
  for (int signal : {SIGINT, SIGTERM, SIGKILL}) {
    SCOPED_TRACE(strsignal(signal));
    TempDir temporary, output;
    pid_t host = start_translate({"--all-pages", pdf, output.file("page.png")},
                                 {"TMPDIR=" + temporary.path()});
    ASSERT_GT(host, 0);
    // A few pages in: a copy has been kept waiting and gone on.
    for (int waited = 0; waited < 10000; waited += 5) {
      if (orvent_test::directory_entries(output.path()).size() >= 3) break;
      usleep(5 * 1000);
    }
    EXPECT_GE(orvent_test::directory_entries(output.path()).size(), 3u);
    kill(host, signal);
    waitpid(host, nullptr, 0);
    EXPECT_EQ(left_of_the_host(temporary.path()), "");
  }
}

// A host ended while its interpreter starts (a template's start, or a worker's own) leaves
// nothing either: the signal comes at moments spread over the start.
TEST_F(InterpreterLifeTest, NothingOutlivesAHostEndedWhileItsInterpreterStarts) {
  std::string pdf = corpus_file("libtasn1-manual.pdf");
  SKIP_WITHOUT_CORPUS(pdf);
  for (const char* templates : {"ORVENT_GS_TEMPLATES=0", "ORVENT_GS_TEMPLATES=1"}) {
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
      for (int delayMs : {0, 1, 3, 10, 30, 60}) {
        SCOPED_TRACE(testing::Message() << templates << ", " << strsignal(signal) << " after "
                                        << delayMs << " ms");
        TempDir temporary, output;
        pid_t host = start_translate({pdf, output.file("out.png")},
                                     {"TMPDIR=" + temporary.path(), templates});
        ASSERT_GT(host, 0);
        usleep((useconds_t)delayMs * 1000);
        kill(host, signal);
        waitpid(host, nullptr, 0);
        EXPECT_EQ(left_of_the_host(temporary.path()), "");
      }
    }
  }
}

// A document that turns its page red where it could read /etc/passwd, blue where it could not.
constexpr char kAttack[] =
    "%!PS\n%%BoundingBox: 0 0 10 10\n"
    "{ (/etc/passwd) (r) file pop } stopped { 0 0 1 } { 1 0 0 } ifelse setrgbcolor\n"
    "0 0 10 10 rectfill showpage\n";

// The interpreter's own variables switch its sandbox off (GS_OPTIONS), or run code of the
// host's choosing before the sandbox is in place (GS_LIB); none of them reaches it.
TEST_F(InterpreterLifeTest, TheHostsEnvironmentCannotSwitchTheSandboxOff) {
  TempDir library, victims;
  glob_t found;
  ASSERT_EQ(glob("/usr/share/ghostscript/*/Resource/Init/gs_init.ps", 0, nullptr, &found), 0);
  std::string realInit = found.gl_pathv[0];
  globfree(&found);
  // Runs before the sandbox: it leaves a mark outside, then starts as the real one does. Its
  // first token must be the interpreter's version, as the real one's is, or it runs nothing.
  std::string version;
  std::ifstream init(realInit);
  for (std::string line; version.empty() && std::getline(init, line);)
    if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos) version = line;
  ASSERT_FALSE(version.empty()) << realInit << " names no version";
  const std::string mark = victims.file("gs_lib_ran");
  orvent_test::write_file(library.file("gs_init.ps"), version + "\n(" + mark +
                                                          ") (w) file closefile (" + realInit +
                                                          ") run\n");
  const std::string document = fScratch.file("attack.eps");
  orvent_test::write_file(document, kAttack);
  for (const std::string& variable :
       {std::string("GS_OPTIONS=-dNOSAFER"), std::string("GS_OPTIONS=-dDELAYSAFER"),
        // Where the fonts are may be read: /etc, there, would let the document read it.
        "GS_LIB=" + library.path(), std::string("GS_FONTPATH=/etc")}) {
    SCOPED_TRACE(variable);
    std::string out = fScratch.file("out.bits");
    unlink(out.c_str());
    orvent_test::ProgramResult result =
        orvent_test::run_program({translate_program(), "-t", "bits", document, out},
                                 {variable, "XDG_CONFIG_HOME=" + fScratch.path()});
    ASSERT_EQ(result.status, 0) << result.err;
    Picture picture;
    ASSERT_TRUE(picture_of_stream(orvent_test::read_file(out), &picture));
    const uint8* pixel = picture.at(5, 5);
    EXPECT_EQ(pixel[0], 0) << "red: the document read /etc/passwd";
    EXPECT_EQ(pixel[2], 255);
    EXPECT_FALSE(orvent_test::file_exists(mark)) << "the host's gs_init.ps ran";
  }
}

// Nor are they in the interpreter's environment at all, nor those of the libraries it reads
// fonts and paper through, nor the home and XDG_ directories fontconfig finds the user's
// configuration in (this program has HOME and XDG_CONFIG_HOME set).
TEST_F(InterpreterLifeTest, TheInterpretersEnvironmentHoldsNoneOfItsOwnVariables) {
  const char* variables[] = {"GS_OPTIONS=-dNOSAFER", "GS_LIB=/nowhere", "GS_FONTPATH=/nowhere",
                             "GS_DEVICE=x11", "FONTCONFIG_FILE=/nowhere", "PAPERSIZE=a3",
                             "FC_DEBUG=1024", "XDG_DATA_DIRS=/nowhere"};
  const std::string paper = getenv("PAPERSIZE") != nullptr ? getenv("PAPERSIZE") : "";
  for (const char* variable : variables) putenv(const_cast<char*>(variable));
  std::vector<std::string> environments;
  std::thread looker([&] {
    for (int tries = 0; tries < 300 && environments.empty(); tries++) {
      for (pid_t pid : orvent_test::interpreter_processes()) {
        std::ifstream in("/proc/" + std::to_string(pid) + "/environ", std::ios::binary);
        environments.push_back(std::string(std::istreambuf_iterator<char>(in), {}));
      }
      usleep(10 * 1000);
    }
  });
  setenv("ORVENT_GS_TIME_LIMIT", "1", 1);
  render_telling("%!PS\n{} loop\n");
  looker.join();
  unsetenv("ORVENT_GS_TIME_LIMIT");
  for (const char* variable : variables)
    unsetenv(std::string(variable, strchr(variable, '=') - variable).c_str());
  if (!paper.empty()) setenv("PAPERSIZE", paper.c_str(), 1);
  ASSERT_FALSE(environments.empty()) << "no interpreter was seen";
  for (const std::string& environment : environments)
    for (const char* name : {"GS_", "FONTCONFIG_", "FC_", "PAPERSIZE=", "HOME=", "XDG_"}) {
      SCOPED_TRACE(name);
      EXPECT_EQ(environment.find(std::string("\0", 1) + name), std::string::npos);
      EXPECT_NE(environment.rfind(name, 0), 0u);
    }
}

// A conversion over one of its limits fails with the limit's own status, and says which limit
// in one line, however the document got there.
TEST_F(InterpreterLifeTest, AConversionOverALimitFailsWithItsOwnStatus) {
  struct Case {
    const char* label;
    const char* variable;
    const char* value;
    std::string document;
    status_t status;
    const char* message;
  };
  const Case cases[] = {
#if !defined(__SANITIZE_ADDRESS__)
      {"memory", "ORVENT_GS_MEMORY_LIMIT", "200",
       "%!PS\n/d 1000 dict def 0 1 1000 { d exch 10000000 string put } for showpage\n", B_NO_MEMORY,
       "Orvent: The document needs more memory than the limit of 200 MiB "
       "(ORVENT_GS_MEMORY_LIMIT)\n"},
#endif
      {"temporary files", "ORVENT_GS_TEMP_LIMIT", "1",
       "%!PS\nnull (w) .tempfile /f exch def pop\n"
       "1 1 100000 { pop f 100 string writestring } for f closefile showpage\n",
       B_FILE_TOO_LARGE,
       "Orvent: The document wrote more temporary files than the limit of 1 MiB "
       "(ORVENT_GS_TEMP_LIMIT)\n"},
      {"temporary files, many of them", "ORVENT_GS_TEMP_LIMIT", "1",
       "%!PS\n1 1 100 { pop null (w) .tempfile 1 1 200 { pop dup 100 string writestring } for "
       "closefile pop } for showpage\n",
       B_FILE_TOO_LARGE,
       "Orvent: The document wrote more temporary files than the limit of 1 MiB "
       "(ORVENT_GS_TEMP_LIMIT)\n"},
      // Deleted at once and written on through the open file: nothing below any directory
      // shows it, yet it takes the space.
      {"a temporary file deleted while open", "ORVENT_GS_TEMP_LIMIT", "1",
       "%!PS\nnull (w) .tempfile /f exch def deletefile\n"
       "1 1 30000 { pop f 100 string writestring } for f closefile showpage\n",
       B_FILE_TOO_LARGE,
       "Orvent: The document wrote more temporary files than the limit of 1 MiB "
       "(ORVENT_GS_TEMP_LIMIT)\n"},
      {"a page of its own too large", "ORVENT_MAX_PIXELS", "1000000",
       "%!PS\n<< /PageSize [10000 10000] >> setpagedevice showpage\n", B_BUFFER_OVERFLOW,
       "Orvent: A picture of 10000 by 10000 pixels is over the limit of 1000000 pixels, and 65535 "
       "on a side (ORVENT_MAX_PIXELS)\n"},
      {"a page longer than a side may be", "ORVENT_MAX_PIXELS", nullptr,
       "%!PS\n<< /PageSize [100000 10] >> setpagedevice showpage\n", B_BUFFER_OVERFLOW,
       "Orvent: A picture of 100000 by 10 pixels is over the limit of 100000000 pixels, and "
       "65535 on a side (ORVENT_MAX_PIXELS)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    if (c.value != nullptr) setenv(c.variable, c.value, 1);
    auto [status, stream, err] = render_telling(c.document);
    unsetenv(c.variable);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(err, c.message);
    EXPECT_TRUE(stream.empty());
  }
}

// A page as large as the picture limit allows is made, also where the limit on what the
// interpreter may write leaves its page memory no room beyond the page.
TEST_F(InterpreterLifeTest, APageAtThePictureLimitIsMade) {
  setenv("ORVENT_MAX_PIXELS", "4000000", 1);
  setenv("ORVENT_GS_TEMP_LIMIT", "1", 1);
  auto [status, stream, err] =
      render_telling("%!PS\n<< /PageSize [2000 2000] >> setpagedevice showpage\n");
  unsetenv("ORVENT_MAX_PIXELS");
  unsetenv("ORVENT_GS_TEMP_LIMIT");
  EXPECT_EQ(status, B_OK);
  EXPECT_EQ(err, "");
  EXPECT_EQ(stream.size(), 32u + 2000u * 2000u * 4u);
}

// A limit that is not a positive number is said so, once, and the default holds: also one
// that only the interpreter's process takes, and one whose value a terminal would act on.
TEST_F(InterpreterLifeTest, ALimitThatIsNoNumberIsSaidSoAndTheDefaultHolds) {
  std::string path = corpus_file("ridt91.eps");
  SKIP_WITHOUT_CORPUS(path);
  const std::tuple<const char*, std::string, std::string> cases[] = {
      {"ORVENT_GS_TIME_LIMIT", "abc", "abc is not a positive number of seconds; the limit stays 60"},
      {"ORVENT_GS_TIME_LIMIT", "-5", "-5 is not a positive number of seconds; the limit stays 60"},
      {"ORVENT_GS_TIME_LIMIT", "0", "0 is not a positive number of seconds; the limit stays 60"},
      {"ORVENT_GS_TIME_LIMIT", "1e99",
       "1e99 is not a positive number of seconds; the limit stays 60"},
      {"ORVENT_GS_TIME_LIMIT", "\x1b[31m",
       "(unprintable) is not a positive number of seconds; the limit stays 60"},
      {"ORVENT_GS_MEMORY_LIMIT", "abc",
       "abc is not a positive number of MiB; the limit stays 2048"},
      {"ORVENT_MAX_PIXELS", "4000000000",
       "4000000000 is not a positive number of pixels; the limit stays 1e+08"},
  };
  for (const auto& [variable, value, said] : cases) {
    SCOPED_TRACE(testing::Message() << variable << "=" << value);
    orvent_test::ProgramResult result = orvent_test::run_program(
        {translate_program(), "-t", "bits", path, fScratch.file("out.bits")},
        {std::string(variable) + "=" + value});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, std::string("Orvent: ") + variable + "=" + said + "\n");
  }
}

// A limit so tight that the interpreter cannot even start is named as at any other moment.
TEST_F(InterpreterLifeTest, ALimitTooTightForTheStartIsNamed) {
  std::string path = corpus_file("ridt91.eps");
  SKIP_WITHOUT_CORPUS(path);
  const std::tuple<const char*, const char*> cases[] = {
      {"ORVENT_GS_MEMORY_LIMIT=20",
       "Orvent: The document needs more memory than the limit of 20 MiB (ORVENT_GS_MEMORY_LIMIT)\n"
       "translate: " },
      {"ORVENT_GS_TIME_LIMIT=0.01",
       "Orvent: The document ran past the time limit and was stopped\ntranslate: "},
  };
  for (const auto& [setting, said] : cases) {
    SCOPED_TRACE(setting);
#if defined(__SANITIZE_ADDRESS__)
    // Its shadow memory counts as data, so a build with it has no memory limit.
    if (std::string(setting).find("MEMORY") != std::string::npos) continue;
#endif
    orvent_test::ProgramResult result = orvent_test::run_program(
        {translate_program(), "-t", "bits", path, fScratch.file("out.bits")}, {setting});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err.substr(0, strlen(said)), said);
    EXPECT_FALSE(orvent_test::file_exists(fScratch.file("out.bits")));
  }
}

}  // namespace
