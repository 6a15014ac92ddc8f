// How translate writes OUT: a new file that takes OUT's name only when everything was written,
// never through a link or over its own input, and every failed write noticed; the same where
// the new file is unnamed while it is written and where it has a hidden name.
#include <gtest/gtest.h>
#include <signal.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "translate_program.h"

namespace {

using host_test::directory_entries;
using host_test::kBothKindsOfNewFiles;
using host_test::new_files_label;
using host_test::NewFiles;
using host_test::run_translate;
using host_test::sample_bitmap;
using host_test::sample_postscript;
using orvent_test::file_exists;
using orvent_test::read_file;
using orvent_test::TempDir;
using orvent_test::write_file;

using Names = std::vector<std::string>;

const char kOldContent[] = "the old content\n";

mode_t mode_of(const std::string& path) {
  struct stat info;
  EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 0777;
}

// translate under a narrow umask, which a new file follows and a replaced one does not.
orvent_test::ProgramResult run_translate_with_umask_077(NewFiles newFiles,
                                                       const std::vector<std::string>& arguments) {
  std::vector<std::string> argv = {"/bin/sh", "-c", "umask 077 && exec \"$@\"", "sh"};
  for (const std::string& word : host_test::translate_command(newFiles)) argv.push_back(word);
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return orvent_test::run_program(argv);
}

TEST(HostOutputTest, AnExistingOutIsReplacedOnSuccessAndKeptOnFailure) {
  for (NewFiles newFiles : kBothKindsOfNewFiles) {
    SCOPED_TRACE(new_files_label(newFiles));
    TempDir dir;
    std::string bitmap = sample_bitmap(4, 4);
    write_file(dir.file("in.bits"), bitmap);
    write_file(dir.file("in.ps"), sample_postscript());
    write_file(dir.file("out"), kOldContent);

    orvent_test::ProgramResult failed =
        run_translate(newFiles, {"-t", "bits", dir.file("in.ps"), dir.file("out")});
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(read_file(dir.file("out")), kOldContent);

    orvent_test::ProgramResult done =
        run_translate(newFiles, {"-t", "bits", dir.file("in.bits"), dir.file("out")});
    ASSERT_EQ(done.status, 0) << done.err;
    EXPECT_TRUE(read_file(dir.file("out")) == bitmap);
    EXPECT_EQ(directory_entries(dir.path()), (Names{"in.bits", "in.ps", "out"}));

    // A new OUT, written where none was.
    orvent_test::ProgramResult fresh =
        run_translate(newFiles, {"-t", "bits", dir.file("in.bits"), dir.file("new")});
    ASSERT_EQ(fresh.status, 0) << fresh.err;
    EXPECT_TRUE(read_file(dir.file("new")) == bitmap);
    EXPECT_EQ(directory_entries(dir.path()), (Names{"in.bits", "in.ps", "new", "out"}));
  }
}

TEST(HostOutputTest, ANewOutFollowsTheUmaskAndAReplacedOneKeepsItsMode) {
  for (NewFiles newFiles : kBothKindsOfNewFiles) {
    SCOPED_TRACE(new_files_label(newFiles));
    TempDir dir;
    write_file(dir.file("in"), sample_bitmap(2, 2));
    orvent_test::ProgramResult created =
        run_translate_with_umask_077(newFiles, {"-t", "eps", dir.file("in"), dir.file("new")});
    ASSERT_EQ(created.status, 0) << created.err;
    EXPECT_EQ(mode_of(dir.file("new")), 0600u);
    mode_t mask = umask(0);
    umask(mask);
    ASSERT_EQ(run_translate(newFiles, {"-t", "eps", dir.file("in"), dir.file("usual")}).status, 0);
    EXPECT_EQ(mode_of(dir.file("usual")), 0666 & ~mask);

    write_file(dir.file("shared"), kOldContent);
    ASSERT_EQ(chmod(dir.file("shared").c_str(), 0644), 0);
    orvent_test::ProgramResult replaced =
        run_translate_with_umask_077(newFiles, {"-t", "eps", dir.file("in"), dir.file("shared")});
    ASSERT_EQ(replaced.status, 0) << replaced.err;
    EXPECT_EQ(mode_of(dir.file("shared")), 0644u);
    EXPECT_NE(read_file(dir.file("shared")), kOldContent);
    EXPECT_EQ(directory_entries(dir.path()), (Names{"in", "new", "shared", "usual"}));
  }
}

struct RefusalCase {
  const char* label;
  void (*prepare)(const TempDir& dir);  // makes dir/out
  std::string complaint;                // what follows "translate: DIR/out: "
};

void out_is_the_input(const TempDir& dir) {
  ASSERT_EQ(link(dir.file("in").c_str(), dir.file("out").c_str()), 0);
}
void out_links_to_a_file(const TempDir& dir) {
  write_file(dir.file("target"), kOldContent);
  ASSERT_EQ(symlink(dir.file("target").c_str(), dir.file("out").c_str()), 0);
}
void out_links_nowhere(const TempDir& dir) {
  ASSERT_EQ(symlink(dir.file("nowhere").c_str(), dir.file("out").c_str()), 0);
}
void out_is_a_directory(const TempDir& dir) { ASSERT_EQ(mkdir(dir.file("out").c_str(), 0755), 0); }

TEST(HostOutputTest, RefusesAnOutThatIsTheInputALinkOrADirectoryAndTouchesNothing) {
  const RefusalCase cases[] = {
      {"hard link to IN", out_is_the_input, "is the input file itself; give another output file"},
      {"link to a file", out_links_to_a_file,
       "is a symbolic link, which translate does not write through"},
      {"dangling link", out_links_nowhere,
       "is a symbolic link, which translate does not write through"},
      {"directory", out_is_a_directory, STATUS_TEXT(B_IS_A_DIRECTORY)},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    std::string bitmap = sample_bitmap(3, 3);
    write_file(dir.file("in"), bitmap);
    c.prepare(dir);
    Names before = directory_entries(dir.path());
    orvent_test::ProgramResult result =
        run_translate({"-t", "eps", dir.file("in"), dir.file("out")});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "translate: " + dir.file("out") + ": " + c.complaint + "\n");
    EXPECT_EQ(directory_entries(dir.path()), before);
    EXPECT_TRUE(read_file(dir.file("in")) == bitmap);
    if (file_exists(dir.file("target"))) {
      EXPECT_EQ(read_file(dir.file("target")), kOldContent);
    }
    EXPECT_FALSE(file_exists(dir.file("nowhere")));
  }
}

TEST(HostOutputTest, TheSameNameForInAndOutIsRefused) {
  TempDir dir;
  std::string bitmap = sample_bitmap(3, 3);
  write_file(dir.file("in"), bitmap);
  orvent_test::ProgramResult result = run_translate({"-t", "bits", dir.file("in"), dir.file("in")});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "translate: " + dir.file("in") +
                            ": is the input file itself; give another output file\n");
  EXPECT_TRUE(read_file(dir.file("in")) == bitmap);
}

TEST(HostOutputTest, AnOutInAMissingDirectoryIsReported) {
  TempDir dir;
  write_file(dir.file("in"), sample_bitmap(1, 1));
  std::string out = dir.file("no/such/out");
  orvent_test::ProgramResult result = run_translate({"-t", "bits", dir.file("in"), out});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "translate: " + out + ": " + STATUS_TEXT(B_ENTRY_NOT_FOUND) + "\n");
}

struct DeviceCase {
  const char* label;
  std::string content;
  const char* type;
};

// Too small to fill a buffer (found only by the last flush) and large enough to fill several
// (found while the add-on writes).
TEST(HostOutputTest, AFullDeviceIsAFailure) {
  const DeviceCase cases[] = {
      {"small copy", sample_bitmap(2, 2), "bits"},
      {"small EPS", sample_bitmap(2, 2), "eps"},
      {"large copy", sample_bitmap(256, 256), "bits"},
      {"large EPS", sample_bitmap(256, 256), "eps"},
      {"PostScript copy", sample_postscript(), "eps"},
  };
  TempDir dir;
  for (const DeviceCase& c : cases) {
    SCOPED_TRACE(c.label);
    write_file(dir.file("in"), c.content);
    orvent_test::ProgramResult result = run_translate({"-t", c.type, dir.file("in"), "/dev/full"});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("translate: /dev/full: " + STATUS_TEXT(B_DEVICE_FULL) + "\n"),
              std::string::npos)
        << result.err;
    // The same through /dev/null goes well: devices are written, not replaced.
    orvent_test::ProgramResult nowhere = run_translate({"-t", c.type, dir.file("in"), "/dev/null"});
    EXPECT_EQ(nowhere.status, 0) << nowhere.err;
  }
}

struct CarelessCase {
  const char* type;
  const char* subject;  // "in" or "out"
  std::string complaint;
};

// An add-on that ignores a failed write and answers B_OK, and one that fails with a status
// that has no name after writing part of its output: neither leaves a file behind.
TEST(HostOutputTest, ACarelessAddOnLeavesNoOutAndTheFailureIsShown) {
  const CarelessCase cases[] = {
      {"LOSE", "out", STATUS_TEXT(B_BAD_VALUE)},
      {"PART", "in", "unknown status (-7)"},
  };
  for (NewFiles newFiles : kBothKindsOfNewFiles) {
    for (const CarelessCase& c : cases) {
      SCOPED_TRACE(testing::Message() << c.type << ", " << new_files_label(newFiles));
      TempDir dir;
      write_file(dir.file("in"), "anything");
      orvent_test::ProgramResult result =
          run_translate(newFiles, {"-a", host_test::test_add_on("careless.so"), "-t", c.type,
                                   dir.file("in"), dir.file("out")});
      EXPECT_EQ(result.status, 1);
      EXPECT_EQ(result.err, "translate: " + dir.file(c.subject) + ": " + c.complaint + "\n");
      EXPECT_EQ(directory_entries(dir.path()), Names{"in"});
    }
  }
}

}  // namespace

namespace {

// Stopped in the middle of a conversion by any signal that ends a process and can be caught
// (the add-on sends it to its own process), translate removes its new file before it ends by
// that signal; OUT stays as it was. Run with every signal at its default, as a shell starts
// it, and without core files.
TEST(HostOutputTest, AConversionStoppedBySignalLeavesNoNewFile) {
  std::vector<int> signals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGUSR1, SIGUSR2,
                              SIGALRM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO, SIGPWR,
                              SIGRTMIN, SIGRTMAX};
  for (NewFiles newFiles : kBothKindsOfNewFiles) {
    for (int signal : signals) {
      SCOPED_TRACE(testing::Message() << strsignal(signal) << ", " << new_files_label(newFiles));
      TempDir dir;
      write_file(dir.file("in"), "SIG=" + std::to_string(signal));
      write_file(dir.file("out"), kOldContent);
      std::vector<std::string> argv = {
          "/bin/sh", "-c", "ulimit -c 0; exec /usr/bin/env --default-signal \"$@\"", "sh"};
      for (const std::string& word : host_test::translate_command(newFiles)) argv.push_back(word);
      argv.insert(argv.end(), {"-a", host_test::test_add_on("careless.so"), "-t", "bits",
                               dir.file("in"), dir.file("out")});
      orvent_test::ProgramResult result = orvent_test::run_program(argv);
      EXPECT_EQ(result.status, -1) << "translate was to end by its signal";
      EXPECT_EQ(directory_entries(dir.path()), (Names{"in", "out"}));
      EXPECT_EQ(read_file(dir.file("out")), kOldContent);
    }
  }
}

}  // namespace
