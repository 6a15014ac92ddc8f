// The temporary space of a sandboxed worker: each copy of a template gets a fresh tmpfs of its
// own at the same path, its own cap with it, and sees nothing of its template's or another
// copy's; the adapter sees a worker's tmpfs from outside, and, where the worker has none,
// the deleted files it holds open, through its descriptors.
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "child_process.h"
#include "confined_as.h"
#include "gsdll/limits.h"
#include "gsdll/remove_tree.h"
#include "gsdll/worker_mode.h"
#include "gsdll/worker/confinement.h"
#include "gsdll/worker/worker_sandbox.h"
#include "gsdll/worker_temp_usage.h"
#include "sandbox_host.h"
#include "support/test_support.h"
#include "worker_harness.h"

namespace sandbox_test {
namespace {

constexpr uint64_t kKiB = 1024;
constexpr uint64_t kMiB = 1024 * kKiB;
constexpr uint64_t kChunk = 64 * kKiB;

std::string listing(const std::string& dir) {
  std::string names;
  for (const std::string& name : orvent_test::directory_entries(dir)) names += name + " ";
  return names;
}

bool write_bytes(int fd, uint64_t bytes) {
  static char chunk[kChunk];
  for (uint64_t left = bytes; left > 0;) {
    ssize_t written = write(fd, chunk, left < kChunk ? left : kChunk);
    if (written <= 0) return false;
    left -= (uint64_t)written;
  }
  return true;
}

// A file made in `dir`, deleted at once, and written until the space is full or `most`
// bytes are in; open still, so that it keeps taking its space. "BYTES ERROR".
std::string fill_held_open(const std::string& dir, uint64_t most, int* held) {
  std::string path = dir + "/held";
  *held = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (*held < 0) return "0 " + std::string(strerror(errno));
  unlink(path.c_str());
  static char chunk[kChunk];
  uint64_t total = 0;
  ssize_t written = 0;
  while (total < most && (written = write(*held, chunk, std::min(kChunk, most - total))) > 0)
    total += (uint64_t)written;
  return std::to_string(total) + " " + (written < 0 ? strerror(errno) : "none");
}

std::string value(const std::string& report, const std::string& key) {
  std::istringstream in(report);
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
  return "(no " + key + " in: " + report + ")";
}

// The first whole number in a value.
uint64_t number(const std::string& text) { return strtoull(text.c_str(), nullptr, 10); }

class TempSpaceTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (GetParam() && getuid() != 0) GTEST_SKIP() << "the tests run as an ordinary user already";
    if (!kernel_has_user_namespaces()) GTEST_SKIP() << "this kernel gives no user namespaces";
  }
  bool AsOrdinaryUser() const { return GetParam(); }
};

// What a copy finds and can write, while the copy before it still holds its space: "KEY=..."
// lines, the copy's side of a template.
std::string copy_report(const std::string& work, const char* name) {
  quiet_standard_error();
  sandbox_test::confine_copy(work.c_str());
  std::ostringstream report;
  report << name << ".entries=" << listing(work) << "\n";
  struct stat status;
  stat(work.c_str(), &status);
  report << name << ".device=" << status.st_dev << "\n";
  orvent_test::write_file(work + "/" + name, name);
  int held;
  report << name << ".filled=" << fill_held_open(work, 8 * kMiB, &held) << "\n";
  // Its temporary space in place, a copy can mount nothing more.
  bool mounted = mount("tmpfs", work.c_str(), "tmpfs", MS_NOSUID | MS_NODEV | MS_NOEXEC,
                       "size=1m") == 0;
  report << name << ".mounted again=" << (mounted ? "yes" : strerror(errno)) << "\n";
  return report.str();
}

TEST_P(TempSpaceTest, EachCopyOfATemplateGetsAFreshSpaceAtTheSamePathWithACapOfItsOwn) {
  bool ordinary = AsOrdinaryUser();
  std::string report = in_child([ordinary] {
    if (ordinary && !become_ordinary_user()) return std::string("(no ordinary user)");
    SandboxHost host;
    setenv(gsdll::kTemporaryLimit.variable, "1", 1);
    sandbox_test::confine_template(host.work.c_str());
    orvent_test::write_file(host.work + "/template-file", "template");
    struct stat status;
    stat(host.work.c_str(), &status);
    std::string facts = "template.device=" + std::to_string(status.st_dev) + "\n";
    // The first copy keeps its space full while the second one starts.
    int ready[2], go[2];
    if (pipe(ready) != 0 || pipe(go) != 0) return std::string("(no pipes)");
    fflush(nullptr);
    pid_t first = fork();
    if (first == 0) {
      std::string own = copy_report(host.work, "first");
      (void)!write(ready[1], own.data(), own.size());
      close(ready[1]);
      char byte;
      (void)!read(go[0], &byte, 1);
      _exit(0);
    }
    close(ready[1]);
    char buffer[4096];
    ssize_t got = read(ready[0], buffer, sizeof(buffer));
    facts += got > 0 ? std::string(buffer, (size_t)got) : "(the first copy said nothing)\n";
    facts += in_child([&] { return copy_report(host.work, "second"); });
    (void)!write(go[1], "g", 1);
    waitpid(first, nullptr, 0);
    facts += "template.entries=" + listing(host.work) + "\n";
    return facts;
  });
  for (const char* copy : {"first", "second"}) {
    SCOPED_TRACE(copy);
    std::string name = copy;
    // Nothing of the template's files, nor of the other copy's.
    EXPECT_EQ(value(report, name + ".entries"), "") << report;
    EXPECT_NE(value(report, name + ".device"), value(report, "template.device")) << report;
    // Its own cap, whole, though the other copy holds its own space full: a write past it
    // fails at once.
    std::string filled = value(report, name + ".filled");
    EXPECT_GE(number(filled), 1 * kMiB - kChunk) << filled;
    EXPECT_LE(number(filled), 1 * kMiB) << filled;
    EXPECT_NE(filled.find(strerror(ENOSPC)), std::string::npos) << filled;
    EXPECT_NE(value(report, name + ".mounted again"), "yes") << report;
  }
  // The template's own view: its file, and nothing of its copies.
  EXPECT_EQ(value(report, "template.entries"), "template-file ") << report;
}

// A copy forked ahead as a spare has its tmpfs before it is handed out. Its template may
// clear the directory for it, but must not remove it: the kernel then detaches the mount
// that stands on it in the spare's namespace, and the spare is left with a directory that
// its Landlock rules do not cover.
TEST_P(TempSpaceTest, ASparesTmpfsHoldsWhileItsTemplateClearsTheDirectoryButNotIfItRemovesIt) {
  bool ordinary = AsOrdinaryUser();
  struct Case {
    const char* what;
    bool removed;
    const char* expected;  // what the spare's write into its temporary directory gets
  } cases[] = {{"cleared", false, "made"}, {"removed and made again", true, strerror(EACCES)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string got = in_child([&] {
      if (ordinary && !become_ordinary_user()) return std::string("(no ordinary user)");
      SandboxHost host;
      sandbox_test::confine_template(host.work.c_str());
      int ready[2], go[2], report[2];
      if (pipe(ready) != 0 || pipe(go) != 0 || pipe(report) != 0) return std::string("(no pipes)");
      fflush(nullptr);
      pid_t spare = fork();
      if (spare == 0) {
        quiet_standard_error();
        sandbox_test::confine_copy(host.work.c_str());
        (void)!write(ready[1], "r", 1);
        char byte;
        (void)!read(go[0], &byte, 1);
        int fd = open((host.work + "/temporary").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        std::string words = fd >= 0 ? "made" : strerror(errno);
        (void)!write(report[1], words.data(), words.size());
        _exit(0);
      }
      close(report[1]);
      char byte;
      (void)!read(ready[0], &byte, 1);
      // What the copy before left, as a template finds it when the next one is handed out.
      orvent_test::write_file(host.work + "/left", "left");
      if (c.removed) {
        gsdll::remove_tree(host.work.c_str());
        mkdir(host.work.c_str(), 0700);
      } else {
        unlink((host.work + "/left").c_str());
      }
      (void)!write(go[1], "g", 1);
      char words[256];
      ssize_t length = read(report[0], words, sizeof(words));
      waitpid(spare, nullptr, 0);
      return length > 0 ? std::string(words, (size_t)length) : std::string("(no word)");
    });
    EXPECT_EQ(got, c.expected);
  }
}

// A `--single` worker, written into: a file it keeps, one it deleted and holds open, and page
// memory (a memfd, no temporary file). The adapter's side measures while it waits.
std::string adapter_view(const char* refused) {
  SandboxHost host;
  int ready[2], go[2];
  if (pipe(ready) != 0 || pipe(go) != 0) return "(no pipes)";
  fflush(nullptr);
  pid_t worker = fork();
  if (worker == 0) {
    setenv(gsdll::kTemporaryLimit.variable, "2", 1);
    setenv(gsdll_worker::kRefuseVariable, refused, 1);
    quiet_standard_error();
    sandbox_test::confine_worker_of_its_own(host.work.c_str());
    int kept = open((host.work + "/kept").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    int held;
    fill_held_open(host.work, 300 * kKiB, &held);
    int pages = memfd_create("orvent-gs-page", MFD_CLOEXEC);
    bool written = write_bytes(kept, 100 * kKiB) && write_bytes(pages, 1 * kMiB);
    (void)!write(ready[1], written ? "y" : "n", 1);
    char byte;
    (void)!read(go[0], &byte, 1);
    _exit(0);
  }
  char byte = 'n';
  (void)!read(ready[0], &byte, 1);
  gsdll::TempSpace space = {0, 0};
  bool own = gsdll::worker_temp_space(worker, host.work.c_str(), &space);
  std::ostringstream facts;
  facts << "written=" << byte << "\nown tmpfs=" << own << "\nused=" << space.used
        << "\nsize=" << space.size
        << "\nheld=" << gsdll::unlinked_bytes_held_open(worker, host.work.c_str()) << "\n";
  (void)!write(go[1], "g", 1);
  waitpid(worker, nullptr, 0);
  return facts.str();
}

TEST_P(TempSpaceTest, TheAdapterSeesAWorkersTmpfsAndWithoutOneTheDeletedFilesItHoldsOpen) {
  bool ordinary = AsOrdinaryUser();
  struct Case {
    const char* refused;
    bool ownTmpfs;
  } cases[] = {{"", true}, {"tmpfs", false}, {"namespaces", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("refused: ") + c.refused);
    std::string report = in_child([&] {
      if (ordinary && !become_ordinary_user()) return std::string("(no ordinary user)");
      return adapter_view(c.refused);
    });
    ASSERT_EQ(value(report, "written"), "y") << report;
    EXPECT_EQ(value(report, "own tmpfs"), c.ownTmpfs ? "1" : "0") << report;
    if (c.ownTmpfs) {
      // Both files count, the deleted one too; the page memory does not.
      EXPECT_EQ(number(value(report, "size")), 2 * kMiB) << report;
      EXPECT_GE(number(value(report, "used")), 400 * kKiB) << report;
      EXPECT_LT(number(value(report, "used")), 400 * kKiB + kChunk) << report;
    }
    // Only the deleted file: the kept one a look at the directory finds, the memfd is none.
    EXPECT_EQ(number(value(report, "held")), 300 * kKiB) << report;
  }
}

// The same with the real interpreter: a document writes into a deleted temporary file, then
// reads its standard input, and there the adapter's side looks.
TEST_P(TempSpaceTest, AWorkersDeletedTemporaryFileShowsWhereverItsSandboxPutIt) {
  std::string program = orvent_test::build_dir() + "/tests/workers/orvent_gs_worker_confined";
  bool ordinary = AsOrdinaryUser();
  struct Case {
    const char* refused;
    bool ownTmpfs;
  } cases[] = {{"", true}, {"namespaces", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("refused: ") + c.refused);
    std::string report = in_child([&] {
      if (ordinary && !become_ordinary_user()) return std::string("(no ordinary user)");
      if (access(program.c_str(), X_OK) != 0) return std::string(kCannotRunWorker);
      SandboxHost host;
      WorkerRequest request;
      request.program = program;
      request.baseDir = host.base;
      request.document =
          "%!\nnull (w) .tempfile /f exch def deletefile /chunk 65536 string def\n"
          "48 { f chunk writestring } repeat f flushfile (%stdin) (r) file read\n";
      request.environment = {"HOME=" + host.home,
                             std::string(gsdll::kTemporaryLimit.variable) + "=16",
                             std::string(gsdll_worker::kRefuseVariable) + "=" + c.refused};
      std::ostringstream facts;
      // A worker in namespaces of its own keeps its files on its own tmpfs over /tmp, where
      // only it sees them; one without, in the directory its adapter made.
      std::string work = c.ownTmpfs ? gsdll::kConfinedWorkDir : host.work;
      request.onStdin = [&](pid_t worker) {
        gsdll::TempSpace space = {0, 0};
        facts << "own tmpfs=" << gsdll::worker_temp_space(worker, work.c_str(), &space)
              << "\nused=" << space.used << "\nheld="
              << gsdll::unlinked_bytes_held_open(worker, work.c_str()) << "\n";
      };
      WorkerResult result = run_worker(request);
      facts << "output=" << result.output << "\n" << result.errors;
      return facts.str();
    });
    if (report == kCannotRunWorker) GTEST_SKIP() << "this user cannot run " << program;
    EXPECT_EQ(value(report, "own tmpfs"), c.ownTmpfs ? "1" : "0") << report;
    uint64_t seen = number(value(report, c.ownTmpfs ? "used" : "held"));
    EXPECT_GE(seen, 3 * kMiB) << report;
    EXPECT_LT(seen, 4 * kMiB) << report;
  }
}

INSTANTIATE_TEST_SUITE_P(Sandbox, TempSpaceTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "AsOrdinaryUser" : "AsTheTestsUser");
                         });

}  // namespace
}  // namespace sandbox_test
