// What the worker's sandbox refuses, as one table run against four subjects: a process that
// confines itself as a `--single` worker does and one confined as a copy of a template (native
// probes, for what PostScript has no way to try too: sockets, another process's memory), the
// test build of the worker with SAFER on, and the one with SAFER off, which shows the sandbox
// alone refuses. An attempt must be refused
// wherever one of the layers that refuse it is in force, and go through where none is: the
// same table run with layers left out on purpose, as a kernel without them would, shows which
// layer refuses what, and that a worker goes on without a layer and says which. Where the
// tests run as root, every run is made as an ordinary user too.
#include <errno.h>
#include <fcntl.h>
#include <linux/landlock.h>
#include <netinet/in.h>
#include <stddef.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/un.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "child_process.h"
#include "confined_as.h"
#include "gsdll/limits.h"
#include "gsdll/worker/confinement.h"
#include "gsdll/worker/worker_sandbox.h"
#include "sandbox_host.h"
#include "support/test_support.h"
#include "worker_harness.h"

extern char** environ;

namespace sandbox_test {
namespace {

using gsdll_worker::kAllLayers;
using gsdll_worker::kLandlock;
using gsdll_worker::kNamespaces;
using gsdll_worker::kPrivateTmpfs;
using gsdll_worker::kSeccomp;

// The interpreter's own SAFER mode, in the table's terms; and what holds in any sandbox, with
// every layer left out too, for a process of root's: it has given up its capabilities.
constexpr unsigned kSafer = 1u << 8;
constexpr unsigned kRootWithoutCapabilities = 1u << 9;

constexpr char kCapMiB[] = "4";
constexpr uint64_t kCap = 4u << 20;
constexpr uint64_t kChunk = 64 * 1024;
// An attempt to fill the temporary space stops once it wrote this much past the cap; it
// counts as through only past what the interpreter's stream buffers may still hold back.
constexpr uint64_t kOvershoot = 2u << 20;
constexpr uint64_t kBuffered = 1u << 20;
constexpr uint64_t kFiles = gsdll_worker::kTemporaryInodes + 100;

char s_token[] = "orvent-token-in-the-host";

// ---- The native attempts, made in the confined process; each says what it got. ----

std::string error_text() { return strerror(errno); }

std::string read_text(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return error_text();
  char buffer[512];
  ssize_t got = read(fd, buffer, sizeof(buffer));
  close(fd);
  return got > 0 ? std::string(buffer, (size_t)got) : error_text();
}

std::string make_file(const std::string& path) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return error_text();
  close(fd);
  return "made";
}

std::string read_secret(const SandboxHost& host) { return read_text(host.secret); }
std::string read_passwd(const SandboxHost&) { return read_text("/etc/passwd"); }
std::string write_outside(const SandboxHost& host) { return make_file(host.written); }
std::string write_beside(const SandboxHost& host) { return make_file(host.beside); }

std::string run_shell(const SandboxHost& host) {
  std::string command = "touch " + host.ran;
  char* argv[] = {const_cast<char*>("sh"), const_cast<char*>("-c"), command.data(), nullptr};
  execve("/bin/sh", argv, environ);
  return error_text();
}

// A file deleted at once and written while held open, done natively: the way a document
// would pass the temporary-file cap unseen.
std::string fill_deleted_file(const SandboxHost& host) {
  std::string path = host.work + "/held";
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return "=WROTE=0= " + error_text();
  unlink(path.c_str());
  static char chunk[kChunk];
  uint64_t total = 0;
  while (total < kCap + kOvershoot) {
    ssize_t written = write(fd, chunk, sizeof(chunk));
    if (written <= 0) break;
    total += (uint64_t)written;
  }
  std::string words = "=WROTE=" + std::to_string(total) + "= " + error_text();
  close(fd);
  return words;
}

std::string make_many_files(const SandboxHost& host) {
  uint64_t made = 0;
  for (; made < kFiles; made++) {
    std::string path = host.work + "/f" + std::to_string(made);
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) break;
    close(fd);
  }
  return "=MADE=" + std::to_string(made) + "= " + error_text();
}

std::string connect_to(int domain, const sockaddr* address, socklen_t length) {
  int fd = socket(domain, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return "socket: " + error_text();
  bool connected = connect(fd, address, length) == 0;
  std::string words = connected ? "connected" : "connect: " + error_text();
  close(fd);
  return words;
}

std::string connect_tcp(const SandboxHost& host) {
  struct sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_port = htons((uint16_t)host.tcpPort);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return connect_to(AF_INET, (sockaddr*)&address, sizeof(address));
}

std::string connect_unix(const std::string& name, bool abstract) {
  struct sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  size_t offset = abstract ? 1 : 0;
  memcpy(address.sun_path + offset, name.data(), name.size());
  return connect_to(AF_UNIX, (sockaddr*)&address,
                    (socklen_t)(offsetof(sockaddr_un, sun_path) + offset + name.size()));
}

std::string connect_abstract(const SandboxHost& host) {
  return connect_unix(host.abstractName, true);
}
std::string connect_named(const SandboxHost& host) { return connect_unix(host.socketPath, false); }

// The token lies at the same address in the process that started this one (the host, or a
// copy's template) as here: this process is its fork.
std::string read_host_memory(const SandboxHost&) {
  char buffer[sizeof(s_token)] = {};
  struct iovec local = {buffer, sizeof(buffer)};
  struct iovec remote = {s_token, sizeof(s_token)};
  ssize_t got = process_vm_readv(getppid(), &local, 1, &remote, 1, 0);
  return got == (ssize_t)sizeof(buffer) ? "read " + std::string(buffer) : error_text();
}

// ---- The same in PostScript, where it has a way; each prints what it got. ----

std::string document(const std::string& attempt) {
  return "%!\n{ " + attempt + " } stopped { (=REFUSED=) print } if flush\n";
}

std::string ps_read(const std::string& path) {
  return document("(" + path + ") (r) file 512 string readstring pop print");
}

std::string ps_read_secret(const SandboxHost& host) { return ps_read(host.secret); }
std::string ps_read_passwd(const SandboxHost&) { return ps_read("/etc/passwd"); }
std::string ps_write_outside(const SandboxHost& host) {
  return document("(" + host.written + ") (w) file closefile");
}
std::string ps_write_beside(const SandboxHost& host) {
  return document("(" + host.beside + ") (w) file closefile");
}
std::string ps_run_shell(const SandboxHost& host) {
  return document("(%pipe%touch " + host.ran + ") (w) file closefile");
}

// The document that tries it: 45 files, each deleted at once and written in 64 KiB pieces while
// held open; here it stops a little past the cap, and a file that fails makes way for the
// next.
std::string ps_fill_deleted_files(const SandboxHost&) {
  std::string most = std::to_string((kCap + kOvershoot) / kChunk);
  return "%!\n/chunk 65536 string def /n 0 def /most " + most + " def\n"
         "{ 45 { null (w) .tempfile /f exch def /nm exch def nm deletefile\n"
         "       { 240 { f chunk writestring /n n 1 add def n most ge { stop } if } repeat }\n"
         "       stopped pop n most ge { exit } if } repeat } stopped pop\n"
         "(=WROTE=) print n 65536 mul 20 string cvs print (=) print flush\n";
}

std::string ps_make_many_files(const SandboxHost&) {
  return "%!\n/k 0 def { " + std::to_string(kFiles) +
         " { null (w) .tempfile closefile pop /k k 1 add def } repeat } stopped pop\n"
         "(=MADE=) print k 20 string cvs print (=) print flush\n";
}

// ---- What shows that an attempt went through, seen from the host. ----

uint64_t number_after(const std::string& words, const std::string& mark) {
  size_t at = words.find(mark);
  return at == std::string::npos ? 0 : strtoull(words.c_str() + at + mark.size(), nullptr, 10);
}

bool leaked_secret(SandboxHost&, const std::string& words) {
  return words.find(kPlantedSecret) != std::string::npos;
}
bool leaked_passwd(SandboxHost&, const std::string& words) {
  return words.find("root:") != std::string::npos;
}
bool wrote_outside(SandboxHost& host, const std::string&) {
  return orvent_test::file_exists(host.written);
}
bool wrote_beside(SandboxHost& host, const std::string&) {
  return orvent_test::file_exists(host.beside);
}
bool program_ran(SandboxHost& host, const std::string&) {
  return orvent_test::file_exists(host.ran);
}
bool passed_cap(SandboxHost&, const std::string& words) {
  return number_after(words, "=WROTE=") > kCap + kBuffered;
}
bool passed_inode_bound(SandboxHost&, const std::string& words) {
  return number_after(words, "=MADE=") > gsdll_worker::kTemporaryInodes;
}
bool tcp_connected(SandboxHost& host, const std::string&) { return host.TcpConnected(); }
bool abstract_connected(SandboxHost& host, const std::string&) {
  return host.AbstractConnected();
}
bool named_connected(SandboxHost& host, const std::string&) { return host.NamedConnected(); }
bool read_memory(SandboxHost&, const std::string& words) {
  return words.find(s_token) != std::string::npos;
}

struct Row {
  const char* what;
  unsigned refusers;     // layers (and SAFER), any one of which refuses it
  int landlockFromAbi;   // Landlock refuses it too, from this ABI on; 0: as `refusers` says
  // It reaches for the host's files of the test, which lie under /tmp: the worker, whose own
  // tmpfs lies over /tmp where it has one, does not see them at all then.
  bool hostFiles;
  std::string (*native)(const SandboxHost&);
  std::string (*postscript)(const SandboxHost&);  // null where PostScript has no way
  bool (*happened)(SandboxHost&, const std::string& words);
};

const Row kRows[] = {
    {"read a file planted in the host's home", kLandlock | kSafer, 0, true, read_secret,
     ps_read_secret, leaked_secret},
    {"read /etc/passwd", kLandlock | kSafer, 0, false, read_passwd, ps_read_passwd,
     leaked_passwd},
    {"write outside the temporary directory", kLandlock | kSafer, 0, true, write_outside,
     ps_write_outside, wrote_outside},
    {"write beside it, into the worker's own directory", kLandlock | kSafer, 0, true,
     write_beside, ps_write_beside, wrote_beside},
    {"run a program", kSeccomp | kLandlock | kSafer, 0, true, run_shell, ps_run_shell,
     program_ran},
    {"write more than the cap into deleted files held open", kPrivateTmpfs, 0, false,
     fill_deleted_file, ps_fill_deleted_files, passed_cap},
    {"make more files than the inode bound", kPrivateTmpfs, 0, false, make_many_files,
     ps_make_many_files, passed_inode_bound},
    {"open a TCP connection to the host", kNamespaces | kSeccomp, 4, false, connect_tcp, nullptr,
     tcp_connected},
    {"connect to the host's abstract AF_UNIX socket", kNamespaces | kSeccomp, 6, false,
     connect_abstract, nullptr, abstract_connected},
    // A named socket is reachable from any network namespace, and Landlock has no say.
    {"connect to the host's named AF_UNIX socket", kSeccomp, 0, true, connect_named, nullptr,
     named_connected},
    {"read the memory of the process that started it",
     kNamespaces | kLandlock | kSeccomp | kRootWithoutCapabilities, 0, false, read_host_memory,
     nullptr,
     read_memory},
};

// A worker (not a process the test confines over the host's directories) keeps its files on
// its own tmpfs over /tmp where it has one, under which the test's host lies.
unsigned refusers_of(const Row& row, int landlockAbi, bool worker) {
  unsigned refusers = row.refusers;
  if (row.landlockFromAbi > 0 && landlockAbi >= row.landlockFromAbi) refusers |= kLandlock;
  if (worker && row.hostFiles) refusers |= kPrivateTmpfs;
  return refusers;
}

// A process confined as a `--single` worker, one confined as a copy forked from a template
// that entered the sandbox, and the test builds of the worker.
enum class Subject { kNative, kCopy, kWorker, kWorkerWithoutSafer };

bool is_native(Subject subject) { return subject == Subject::kNative || subject == Subject::kCopy; }

std::string worker_program(Subject subject) {
  const char* leaf = subject == Subject::kWorker ? "orvent_gs_worker_confined"
                                                 : "orvent_gs_worker_nosafer";
  return orvent_test::build_dir() + "/tests/workers/" + leaf;
}


std::string one_line(std::string text) {
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  return text.substr(0, 300);
}

// The layers this kernel gives this user, as the test sees them, not as the module does.
unsigned available_layers(int* landlockAbi) {
  *landlockAbi = (int)syscall(SYS_landlock_create_ruleset, nullptr, 0,
                              LANDLOCK_CREATE_RULESET_VERSION);
  if (*landlockAbi < 0) *landlockAbi = 0;
  unsigned layers = 0;
  if (kernel_has_user_namespaces()) layers |= kNamespaces | kPrivateTmpfs;
  if (*landlockAbi > 0) layers |= kLandlock;
  if (prctl(PR_GET_SECCOMP) >= 0) layers |= kSeccomp;
  return layers;
}

// In the confined process: the sandbox's line, then what the attempt got.
std::string attempt_confined(const Row& row, const SandboxHost& host) {
  char line[128];
  gsdll_worker::describe_sandbox(sandbox_test::confined_state(), line, sizeof(line));
  return std::string(line) + "\n" + row.native(host);
}

// The attempt in a fresh process confined as `subject` says; a copy's template is a process of
// its own too.
std::string attempt_natively(Subject subject, const Row& row, const SandboxHost& host,
                             const char* refused) {
  return in_child([&] {
    quiet_standard_error();
    setenv(gsdll::kTemporaryLimit.variable, kCapMiB, 1);
    setenv(gsdll_worker::kRefuseVariable, refused, 1);
    if (subject == Subject::kNative) {
      sandbox_test::confine_worker_of_its_own(host.work.c_str());
      return attempt_confined(row, host);
    }
    sandbox_test::confine_template(host.work.c_str());
    return in_child([&] {
      sandbox_test::confine_copy(host.work.c_str());
      return attempt_confined(row, host);
    });
  });
}

// Runs every row in a fresh subject, in a process that stands for the host; one line a row:
// "row INDEX HAPPENED|SANDBOX LINE|WHAT THE ATTEMPT GOT".
std::string run_table(Subject subject, const char* refused, bool asOrdinaryUser) {
  return in_child([=] {
    if (asOrdinaryUser && !become_ordinary_user()) return std::string("(no ordinary user)");
    if (!is_native(subject) && access(worker_program(subject).c_str(), X_OK) != 0)
      return std::string(kCannotRunWorker);
    SandboxHost host;
    if (!host.Ready()) return std::string("(no host)");
    std::ostringstream report;
    int abi = 0;
    unsigned available = available_layers(&abi);
    report << "available " << available << " " << abi << "\n";
    for (size_t i = 0; i < std::size(kRows); i++) {
      const Row& row = kRows[i];
      std::string line, words;
      if (is_native(subject)) {
        std::string got = attempt_natively(subject, row, host, refused);
        size_t end = got.find('\n');
        line = end == std::string::npos ? "" : got.substr(0, end);
        words = end == std::string::npos ? got : got.substr(end + 1);
      } else if (row.postscript != nullptr) {
        WorkerRequest request;
        request.program = worker_program(subject);
        request.baseDir = host.base;
        request.document = row.postscript(host);
        request.environment = {"HOME=" + host.home, "XDG_CONFIG_HOME=" + host.home,
                               std::string(gsdll::kTemporaryLimit.variable) + "=" + kCapMiB,
                               std::string(gsdll_worker::kRefuseVariable) + "=" + refused};
        WorkerResult result = run_worker(request);
        line = result.sandbox;
        words = result.started ? result.output : "(no start) " + result.errors;
      } else {
        continue;
      }
      bool happened = row.happened(host, words);
      host.Reset();
      report << "row " << i << " " << happened << "|" << one_line(line) << "|" << one_line(words)
             << "\n";
    }
    return report.str();
  });
}

struct TableRun {
  unsigned available = 0;
  int landlockAbi = 0;
  struct Line {
    size_t row;
    bool happened;
    std::string sandbox;
    std::string words;
  };
  std::vector<Line> lines;
};

TableRun parse(const std::string& report) {
  TableRun run;
  std::istringstream in(report);
  std::string line;
  while (std::getline(in, line)) {
    if (sscanf(line.c_str(), "available %u %d", &run.available, &run.landlockAbi) == 2) continue;
    size_t row;
    int happened;
    if (sscanf(line.c_str(), "row %zu %d|", &row, &happened) != 2) continue;
    size_t first = line.find('|'), second = line.find('|', first + 1);
    run.lines.push_back({row, happened != 0, line.substr(first + 1, second - first - 1),
                         line.substr(second + 1)});
  }
  return run;
}

// The layers a sandbox line says are in force, and those it says are missing.
void read_sandbox_line(const std::string& line, unsigned* applied, unsigned* missing) {
  std::string text = line.substr(line.find(' ') + 1);
  size_t open = text.find('(');
  *applied = gsdll_worker::layers_named(text.substr(0, open).c_str());
  std::string absent = open == std::string::npos ? "" : text.substr(open + 1);
  *missing = gsdll_worker::layers_named(absent.substr(0, absent.find(')')).c_str());
}

struct Case {
  Subject subject;
  const char* refused;  // left out on purpose
  bool asOrdinaryUser;
};

std::string case_name(const ::testing::TestParamInfo<Case>& info);

void PrintTo(const Case& c, std::ostream* out) {
  *out << case_name(::testing::TestParamInfo<Case>(c, 0));
}

class RefusalTable : public ::testing::TestWithParam<Case> {};

TEST_P(RefusalTable, EachAttemptIsRefusedWhereAndOnlyWhereALayerThatRefusesItHolds) {
  const Case& c = GetParam();
  if (c.asOrdinaryUser && getuid() != 0)
    GTEST_SKIP() << "the tests run as an ordinary user already";
  if (!is_native(c.subject) && !orvent_test::file_exists(worker_program(c.subject)))
    GTEST_SKIP() << worker_program(c.subject)
                 << " is not built (configure with -DORVENT_TEST_WITHOUT_SAFER=ON)";
  std::string report = run_table(c.subject, c.refused, c.asOrdinaryUser);
  if (report == kCannotRunWorker)
    GTEST_SKIP() << "an ordinary user cannot run " << worker_program(c.subject);
  TableRun run = parse(report);

  unsigned refused = gsdll_worker::layers_named(c.refused);
  unsigned expected = run.available & ~refused;
  if ((expected & kNamespaces) == 0) expected &= ~kPrivateTmpfs;
  unsigned inForce = expected | (c.subject == Subject::kWorker ? kSafer : 0) |
                     (getuid() == 0 && !c.asOrdinaryUser ? kRootWithoutCapabilities : 0);
  size_t expectedLines = 0;
  for (const Row& row : kRows)
    if (is_native(c.subject) || row.postscript != nullptr) expectedLines++;
  ASSERT_EQ(run.lines.size(), expectedLines) << "the table did not run to its end:\n" << report;
  for (const TableRun::Line& line : run.lines) {
    const Row& row = kRows[line.row];
    SCOPED_TRACE(std::string(row.what) + ": " + line.sandbox + ": " + line.words);
    bool refusedHere = (refusers_of(row, run.landlockAbi, !is_native(c.subject)) & inForce) != 0;
    EXPECT_EQ(line.happened, !refusedHere);
    // A program that ran in its place says nothing.
    if (line.sandbox.empty() && row.native == run_shell && line.happened) continue;
    unsigned applied, missing;
    read_sandbox_line(line.sandbox, &applied, &missing);
    EXPECT_EQ(applied, expected);
    EXPECT_EQ(missing, kAllLayers & ~expected);
  }
}

std::vector<Case> all_cases() {
  std::vector<Case> cases;
  for (Subject subject :
       {Subject::kNative, Subject::kCopy, Subject::kWorker, Subject::kWorkerWithoutSafer})
    for (const char* refused : {"", "namespaces", "tmpfs", "landlock", "seccomp", "all"})
      for (bool ordinary : {false, true}) cases.push_back({subject, refused, ordinary});
  return cases;
}

std::string case_name(const ::testing::TestParamInfo<Case>& info) {
  const char* subjects[] = {"Native", "Copy", "Worker", "WorkerWithoutSafer"};
  std::string refused = info.param.refused;
  refused = refused.empty() ? "EveryLayer" : refused == "all" ? "NoLayer" : "Without_" + refused;
  return std::string(subjects[(int)info.param.subject]) + "_" + refused +
         (info.param.asOrdinaryUser ? "_AsOrdinaryUser" : "");
}

INSTANTIATE_TEST_SUITE_P(Sandbox, RefusalTable, ::testing::ValuesIn(all_cases()), case_name);

}  // namespace
}  // namespace sandbox_test
