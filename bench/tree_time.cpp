// Runs a command and times its whole process tree: every process it starts, also those that
// outlive it (an interpreter worker still ending after its host has gone), is waited for,
// because this program becomes their reaper. Prints one line, to FILE or standard error:
//   WALL USER SYSTEM PEAK_KIB START END STATUS
// wall time, user and system CPU of the whole tree in seconds; the largest resident set of
// any process in it, in KiB; when the command was started and when the last process of the
// tree had ended, on the monotonic clock (the clock bench/gs_call_timer.cpp logs on); and the
// command's exit status (128 + the signal's number when a signal ended it).
//   tree-time [-o FILE] COMMAND [ARGUMENT...]
#include <errno.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>

#include "monotonic_clock.h"

extern char** environ;

namespace {

constexpr int kUsage = 2;
constexpr int kCannotRun = 127;
constexpr int kSignalBase = 128;

double seconds(const struct timeval& t) { return (double)t.tv_sec + (double)t.tv_usec * 1e-6; }

int exit_code(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return kSignalBase + WTERMSIG(status);
  return kCannotRun;
}

// Reaps every process of the tree, the orphans that were handed to us included, until none
// is left; the command's own exit status is kept.
int reap_tree(pid_t command) {
  int commandStatus = 0;
  for (;;) {
    int status;
    pid_t ended = waitpid(-1, &status, 0);
    if (ended == command) commandStatus = exit_code(status);
    if (ended > 0 || errno == EINTR) continue;
    return commandStatus;  // ECHILD: the tree is gone
  }
}

}  // namespace

int main(int argc, char** argv) {
  const char* reportPath = nullptr;
  int first = 1;
  if (argc > 2 && strcmp(argv[1], "-o") == 0) {
    reportPath = argv[2];
    first = 3;
  }
  if (first >= argc) {
    fprintf(stderr, "usage: tree-time [-o FILE] COMMAND [ARGUMENT...]\n");
    return kUsage;
  }
  if (prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) {
    perror("tree-time: cannot become the reaper of the tree");
    return kCannotRun;
  }
  FILE* report = stderr;
  if (reportPath != nullptr && (report = fopen(reportPath, "w")) == nullptr) {
    perror(reportPath);
    return kCannotRun;
  }
  // As the time command does: an interrupt from the terminal is the command's to handle.
  signal(SIGINT, SIG_IGN);
  signal(SIGQUIT, SIG_IGN);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGQUIT);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

  double start = monotonic_now();
  pid_t command;
  int spawned = posix_spawnp(&command, argv[first], nullptr, &attributes, argv + first, environ);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) {
    fprintf(stderr, "tree-time: cannot run %s: %s\n", argv[first], strerror(spawned));
    return kCannotRun;
  }
  int status = reap_tree(command);
  double end = monotonic_now();

  struct rusage usage;
  getrusage(RUSAGE_CHILDREN, &usage);
  fprintf(report, "%.6f %.6f %.6f %ld %.6f %.6f %d\n", end - start, seconds(usage.ru_utime),
          seconds(usage.ru_stime), usage.ru_maxrss, start, end, status);
  if (report != stderr && fclose(report) != 0) {
    perror(reportPath);
    return kCannotRun;
  }
  return status;
}
