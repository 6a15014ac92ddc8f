#include "gsdll/worker_process.h"

#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <initializer_list>

#include <image.h>

#include "gsdll/collector.h"
#include "gsdll/device_options.h"
#include "gsdll/limits.h"
#include "gsdll/sandbox_layers.h"
#include "gsdll/worker_mode.h"

extern char** environ;

namespace gsdll {

namespace {

constexpr char kWorkerLeaf[] = "/orvent_gs_worker";
// Descriptors of the channel stay above the standard ones and the worker's channel number.
constexpr int kLowestChannelDescriptor = 10;
// A worker told to end gets a moment to do so before it is ended: a --single worker a second,
// a template (which ends its copy and removes its files first) two.
constexpr int kSingleGraceMs = 1000;
constexpr int kTemplateGraceMs = 2000;
// The interpreter allocates its memory in many small pieces as it starts: in pages of 2 MiB,
// where the system gives them on request, that costs a fraction of the faults, and the
// process goes faster at its end too. A host's own tuning of the allocator stands.
constexpr char kAllocatorTuning[] = "GLIBC_TUNABLES=glibc.malloc.hugetlb=1";
constexpr char kAllocatorTuningName[] = "GLIBC_TUNABLES=";
// The variables the worker's environment never takes from the host's. Fontconfig takes the
// user's fonts.conf, font folders and caches from HOME and the XDG_ directories; without them
// it reads the system's configuration alone (and its per-user paths fall under "/", which only
// root can write).
constexpr const char* kKeptOutPrefixes[] = {
    "GS_", "FONTCONFIG_", "FC_", "HOME=", "XDG_", "PAPERSIZE=", "PAPERCONF=", "TMPDIR=", "TEMP=",
    "TMP=", "ORVENT_GS_WORKER_DIR=",
};
// The signals that end a host, held back while a worker's directory has no worker yet.
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};

// The worker program beside the library that holds this function.
bool worker_path(char path[PATH_MAX]) {
  char library[PATH_MAX];
  if (find_image_directory(reinterpret_cast<const void*>(&worker_path), library,
                           sizeof(library)) != B_OK)
    return false;
  int length = snprintf(path, PATH_MAX, "%s%s", library, kWorkerLeaf);
  return length > 0 && length < PATH_MAX;
}

bool starts_with(const char* text, const char* prefix) {
  return strncmp(text, prefix, strlen(prefix)) == 0;
}

// Whether the host's variable stays out of the worker's environment: the interpreter's own
// (GS_OPTIONS can switch its sandbox off, GS_LIB can run code of its own before the sandbox
// is in place), those of the libraries it reads paper and fonts through, the temporary
// directory, which is the worker's own, and the worker's directory, which the adapter gives.
bool kept_out(const char* entry) {
  for (const char* prefix : kKeptOutPrefixes)
    if (starts_with(entry, prefix)) return true;
  return false;
}

bool host_sets(const char* prefix) {
  for (char** entry = environ; entry != nullptr && *entry != nullptr; entry++)
    if (starts_with(*entry, prefix)) return true;
  return false;
}

// The host's environment without what is kept out, and with the worker's own entries;
// malloc'd, null-terminated.
char** worker_environment(char* const own[], size_t ownCount) {
  size_t count = 0;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; entry++) count++;
  char** result = static_cast<char**>(malloc((count + ownCount + 1) * sizeof(char*)));
  if (result == nullptr) return nullptr;
  size_t n = 0;
  for (size_t i = 0; i < count; i++)
    if (!kept_out(environ[i])) result[n++] = environ[i];
  for (size_t i = 0; i < ownCount; i++) result[n++] = own[i];
  result[n] = nullptr;
  return result;
}

os::UniqueFd channel_descriptor(int fd) {
  os::UniqueFd moved(fcntl(fd, F_DUPFD_CLOEXEC, kLowestChannelDescriptor));
  close(fd);
  return moved;
}

bool make_channel(os::UniqueFd* ours, os::UniqueFd* theirs) {
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return false;
  *ours = channel_descriptor(ends[0]);
  *theirs = channel_descriptor(ends[1]);
  return ours->Valid() && theirs->Valid();
}

// The worker program with its mode and the interpreter's arguments, in `workerDir`.
bool spawn_worker(const char* mode, char* const interpreterArguments[], const char* workerDir,
                  os::ChildProcess* process, os::UniqueFd* channel) {
  char path[PATH_MAX];
  if (!worker_path(path)) return false;
  char* argv[kMaxGhostscriptArguments + 3];
  int argc = 0;
  argv[argc++] = path;
  argv[argc++] = const_cast<char*>(mode);
  for (int i = 0; interpreterArguments[i] != nullptr && i < kMaxGhostscriptArguments; i++)
    argv[argc++] = interpreterArguments[i];
  argv[argc] = nullptr;

  // The temporary directory is there before the worker starts: a tool that runs it (a
  // debugger, valgrind) may want it at once.
  char workDir[PATH_MAX];
  int length = snprintf(workDir, sizeof(workDir), "%s%s", workerDir, kWorkDirLeaf);
  if (length < 0 || length >= (int)sizeof(workDir)) return false;
  if (mkdir(workDir, 0700) != 0 && errno != EEXIST) return false;
  char tempEntry[PATH_MAX + 16], otherTempEntry[PATH_MAX + 16], dirEntry[PATH_MAX + 32];
  snprintf(tempEntry, sizeof(tempEntry), "TMPDIR=%s", workDir);
  snprintf(otherTempEntry, sizeof(otherTempEntry), "TEMP=%s", workDir);
  snprintf(dirEntry, sizeof(dirEntry), "%s=%s", kWorkerDirVariable, workerDir);
  char* own[] = {tempEntry, otherTempEntry, dirEntry, const_cast<char*>(kAllocatorTuning)};
  size_t ownCount = sizeof(own) / sizeof(own[0]);
  if (host_sets(kAllocatorTuningName)) ownCount--;
  char** envp = worker_environment(own, ownCount);
  if (envp == nullptr) return false;
  os::UniqueFd ours, theirs;
  bool started = false;
  if (make_channel(&ours, &theirs)) {
    os::SpawnOptions options;
    options.path = path;
    options.argv = argv;
    options.envp = envp;
    options.channel = theirs.Get();
    options.channelNumber = kWorkerChannel;
    options.closeOthers = true;
    // The host's signal mask and handlers are not the worker's.
    options.cleanSignals = true;
    started = os::ChildProcess::Spawn(options, process) == 0;
  }
  free(envp);
  if (started) *channel = std::move(ours);
  return started;
}

}  // namespace

bool Worker::Start(const char* mode, char* const interpreterArguments[], Worker* worker) {
  // Only the worker takes the memory limit, where nobody would see a warning about its value;
  // the host's side reads the others already.
  limit_value(kMemoryLimit);
  sigset_t ending, before;
  sigemptyset(&ending);
  for (int signal : kEndingSignals) sigaddset(&ending, signal);
  pthread_sigmask(SIG_BLOCK, &ending, &before);
  Worker started;
  bool made = make_private_dir(&started.fDir);
  if (made)
    made = spawn_worker(mode, interpreterArguments, started.fDir.path, &started.fProcess,
                        &started.fChannel);
  if (made) {
    snprintf(started.fWorkDir, sizeof(started.fWorkDir), "%s%s", started.fDir.path,
             kWorkDirLeaf);
    started.fGraceMs = strcmp(mode, kTemplateMode) == 0 ? kTemplateGraceMs : kSingleGraceMs;
    *worker = std::move(started);
  } else {
    remove_private_dir(&started.fDir);
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return made;
}

Worker Worker::Copy(pid_t pid, os::UniqueFd channel, const char* workDir) {
  Worker copy;
  copy.fProcess = os::ChildProcess::Adopted(pid);
  copy.fChannel = std::move(channel);
  snprintf(copy.fWorkDir, sizeof(copy.fWorkDir), "%s", workDir);
  return copy;
}

Worker::Worker(Worker&& other) noexcept
    : fProcess(std::move(other.fProcess)),
      fChannel(std::move(other.fChannel)),
      fDir(other.fDir),
      fGraceMs(other.fGraceMs),
      fSandbox(other.fSandbox) {
  memcpy(fWorkDir, other.fWorkDir, sizeof(fWorkDir));
  other.fDir.path[0] = '\0';
  other.fWorkDir[0] = '\0';
}

Worker& Worker::operator=(Worker&& other) noexcept {
  if (this != &other) {
    End(EndHow::kKill);
    fProcess = std::move(other.fProcess);
    fChannel = std::move(other.fChannel);
    fDir = other.fDir;
    fGraceMs = other.fGraceMs;
    fSandbox = other.fSandbox;
    memcpy(fWorkDir, other.fWorkDir, sizeof(fWorkDir));
    other.fDir.path[0] = '\0';
    other.fWorkDir[0] = '\0';
  }
  return *this;
}

bool Worker::OwnTemporarySpace() const {
  return (fSandbox.applied & kPrivateTmpfs) != 0;
}

bool Worker::Ended() { return !fProcess.Valid() || fProcess.Ended(); }

bool Worker::WaitUntil(int64_t deadline_ms) {
  return !fProcess.Valid() || fProcess.WaitUntil(deadline_ms);
}

void Worker::End(EndHow how) {
  fChannel.Reset();
  if (fProcess.Valid()) {
    if (!fProcess.IsOurs()) {
      // A copy is its template's to collect, which it does before it forks the next one: only
      // one that is to go at once is signalled; one let go ends as its channel closes.
      if (how != EndHow::kLetGo) fProcess.Signal(SIGKILL);
      fProcess.Forget();
    } else {
      int64_t deadline = os::monotonic_ms();
      if (how == EndHow::kLastPage) {
        // A --single worker removes its own directory on SIGTERM, so nothing is left should
        // the host end before the collector is done.
        fProcess.Signal(SIGTERM);
        deadline += fGraceMs;
      } else if (how == EndHow::kLetGo) {
        deadline += fGraceMs;
      } else {
        // At once and for good: what it leaves is gone when this returns.
        fProcess.Signal(SIGKILL);
        fProcess.WaitUntil(os::kNoDeadline);
        fProcess.Forget();
        remove_private_dir(&fDir);
      }
      if (fProcess.Valid()) collect_in_background(std::move(fProcess), fDir, deadline);
    }
  } else {
    remove_private_dir(&fDir);
  }
  fDir.path[0] = '\0';
  fWorkDir[0] = '\0';
}

void Worker::Forget() {
  fChannel.Reset();
  fProcess.Forget();
  fDir.path[0] = '\0';
  fWorkDir[0] = '\0';
}

void Worker::ShareAsChild(os::UniqueFd channel) {
  fChannel = std::move(channel);
  fProcess.Disown();
  fDir.path[0] = '\0';
}

}  // namespace gsdll
