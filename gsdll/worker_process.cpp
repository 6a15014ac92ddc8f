#include "gsdll/worker_process.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <initializer_list>

#include <image.h>

#include "gsdll/device_options.h"
#include "gsdll/limits.h"
#include "gsdll/protocol.h"
#include "gsdll/worker_mode.h"

extern char** environ;

namespace gsdll {

namespace {

constexpr char kWorkerLeaf[] = "/orvent_gs_worker";
constexpr int kWorkerChannel = 3;
// Descriptors of the channel stay above the standard ones and the worker's channel number.
constexpr int kLowestChannelDescriptor = 10;
// A worker told to end gets a second to do so before it is ended.
constexpr int kReapLimitMs = 1000;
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

// The worker program beside the library that holds this function.
bool worker_path(char path[PATH_MAX]) {
  char library[PATH_MAX];
  if (find_image_directory(reinterpret_cast<const void*>(&worker_path), library,
                           sizeof(library)) != B_OK)
    return false;
  int length = snprintf(path, PATH_MAX, "%s%s", library, kWorkerLeaf);
  return length > 0 && length < PATH_MAX;
}

// Through the system calls: glibc 2.36's <sys/pidfd.h> cannot be used from C++.
int open_pidfd(pid_t pid) { return (int)syscall(SYS_pidfd_open, pid, 0); }
void signal_pidfd(int pidfd, int signal) {
  syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0);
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

int channel_descriptor(int fd) {
  int moved = fcntl(fd, F_DUPFD_CLOEXEC, kLowestChannelDescriptor);
  close(fd);
  return moved;
}

bool make_channel(int* ours, int* theirs) {
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return false;
  *ours = channel_descriptor(ends[0]);
  *theirs = channel_descriptor(ends[1]);
  if (*ours >= 0 && *theirs >= 0) return true;
  if (*ours >= 0) close(*ours);
  if (*theirs >= 0) close(*theirs);
  return false;
}

bool spawn(const char* path, char* const argv[], char* const envp[], int channel, pid_t* pid) {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, channel, kWorkerChannel);
  posix_spawn_file_actions_addclosefrom_np(&actions, kWorkerChannel + 1);
  // The host's signal mask and handlers are not the worker's.
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  int result = posix_spawn(pid, path, &actions, &attributes, argv, envp);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return result == 0;
}

// Collects the worker's end, waiting for it or not; true once it has ended. Through its
// process descriptor where it has one: a host may reap its children itself, and the id may
// then belong to another of them. One that somebody else collected has ended too. A copy is
// not this process's child: its descriptor alone tells that it has ended.
bool collect_worker(const WorkerProcess* worker, bool wait) {
  if (!worker->child) {
    if (worker->pidfd < 0) return true;
    struct pollfd ending = {worker->pidfd, POLLIN, 0};
    for (;;) {
      int ready = poll(&ending, 1, wait ? -1 : 0);
      if (ready >= 0) return ready > 0;
      if (errno != EINTR) return true;
    }
  }
  int options = WEXITED | (wait ? 0 : WNOHANG);
  for (;;) {
    siginfo_t info{};
    int result = worker->pidfd >= 0 ? waitid(P_PIDFD, (id_t)worker->pidfd, &info, options)
                                    : waitid(P_PID, (id_t)worker->pid, &info, options);
    if (result == 0) return wait || info.si_pid != 0;
    if (errno != EINTR) return true;
  }
}

void forget(WorkerProcess* worker) {
  if (worker->socket >= 0) close(worker->socket);
  if (worker->pidfd >= 0) close(worker->pidfd);
  *worker = WorkerProcess();
}

bool start_worker(const char* mode, char* const interpreterArguments[], const char* workerDir,
                  WorkerProcess* worker) {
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
  snprintf(workDir, sizeof(workDir), "%s%s", workerDir, kWorkDirLeaf);
  if (mkdir(workDir, 0700) != 0 && errno != EEXIST) return false;
  char tempEntry[PATH_MAX + 16], otherTempEntry[PATH_MAX + 16], dirEntry[PATH_MAX + 32];
  snprintf(tempEntry, sizeof(tempEntry), "TMPDIR=%s%s", workerDir, kWorkDirLeaf);
  snprintf(otherTempEntry, sizeof(otherTempEntry), "TEMP=%s%s", workerDir, kWorkDirLeaf);
  snprintf(dirEntry, sizeof(dirEntry), "%s=%s", kWorkerDirVariable, workerDir);
  char* own[] = {tempEntry, otherTempEntry, dirEntry, const_cast<char*>(kAllocatorTuning)};
  size_t ownCount = sizeof(own) / sizeof(own[0]);
  if (host_sets(kAllocatorTuningName)) ownCount--;
  char** envp = worker_environment(own, ownCount);
  if (envp == nullptr) return false;
  int ours, theirs;
  bool started = false;
  if (make_channel(&ours, &theirs)) {
    started = spawn(path, argv, envp, theirs, &worker->pid);
    close(theirs);
    if (started) {
      worker->socket = ours;
      worker->pidfd = open_pidfd(worker->pid);
      worker->child = true;
    } else {
      close(ours);
    }
  }
  free(envp);
  return started;
}

}  // namespace

bool start_worker_in_new_dir(const char* mode, char* const interpreterArguments[],
                             PrivateDir* dir, WorkerProcess* worker) {
  // Only the worker takes the memory limit, where nobody would see a warning about its value;
  // the host's side reads the others already.
  limit_value(kMemoryLimit);
  sigset_t ending, before;
  sigemptyset(&ending);
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) sigaddset(&ending, signal);
  pthread_sigmask(SIG_BLOCK, &ending, &before);
  bool started = make_private_dir(dir);
  if (started) started = start_worker(mode, interpreterArguments, dir->path, worker);
  if (!started) remove_private_dir(dir);
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return started;
}

void adopt_copy(pid_t pid, int socket, WorkerProcess* copy) {
  copy->pid = pid;
  copy->socket = socket;
  copy->pidfd = open_pidfd(pid);
  copy->child = false;
}

bool wait_for_worker(const WorkerProcess* worker, int64_t deadline_ms) {
  if (worker->pid <= 0) return true;
  if (worker->pidfd < 0) return worker_ended(worker);
  for (;;) {
    int64_t left = deadline_ms - monotonic_ms();
    struct pollfd ending = {worker->pidfd, POLLIN, 0};
    int ready = poll(&ending, 1, left > 0 ? (int)left : 0);
    if (ready > 0) return worker_ended(worker) || !worker->child;
    if (ready == 0) return false;
    if (errno != EINTR) return worker_ended(worker);
  }
}

void signal_worker(const WorkerProcess* worker, int signal) {
  if (worker->pid <= 0) return;
  if (worker->pidfd >= 0)
    signal_pidfd(worker->pidfd, signal);
  else
    kill(worker->pid, signal);
}

void kill_worker(WorkerProcess* worker) {
  if (worker->pid > 0) {
    signal_worker(worker, SIGKILL);
    // A copy is its template's to collect, which it does before it forks the next one: the
    // conversion need not wait while the copy's memory goes.
    if (worker->child) collect_worker(worker, true);
  }
  forget(worker);
}

bool worker_ended(const WorkerProcess* worker) {
  return worker->pid <= 0 || collect_worker(worker, false);
}

// Waits up to the limit for a worker that was told to end; its process descriptor wakes the
// wait the moment it does.
void wait_for_end(const WorkerProcess* worker) {
  if (worker->pidfd >= 0) {
    struct pollfd ending = {worker->pidfd, POLLIN, 0};
    while (poll(&ending, 1, kReapLimitMs) < 0 && errno == EINTR) {
    }
    return;
  }
  struct timespec pause = {0, 5 * 1000 * 1000};
  for (int waited = 0; waited < kReapLimitMs && !worker_ended(worker); waited += 5)
    nanosleep(&pause, nullptr);
}

void reap_worker(WorkerProcess* worker) {
  if (worker->pid <= 0) return forget(worker);
  if (!worker_ended(worker)) {
    wait_for_end(worker);
    if (!worker_ended(worker)) return kill_worker(worker);
  }
  forget(worker);
}

void leave_worker(WorkerProcess* ending) {
  if (ending->pid > 0) worker_ended(ending);
  forget(ending);
}

void let_worker_end(WorkerProcess* worker, WorkerProcess* ending) {
  reap_worker(ending);
  if (worker->socket >= 0) close(worker->socket);
  worker->socket = -1;
  *ending = *worker;
  *worker = WorkerProcess();
}

}  // namespace gsdll
