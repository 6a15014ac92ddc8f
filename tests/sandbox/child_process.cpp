/*
 * Runs code in forked children and carries the text it returns back over a pipe, within one time
 * limit for the whole run. The parent reads to end of file, then reaps the child and checks how it
 * ended. Silencing standard error and giving up root change the calling process itself, so tests
 * call them inside such a child.
 */
#include "child_process.h"

#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <stdio.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace sandbox_test {

namespace {

int64_t now_ms() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (int64_t)now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

void write_all(int fd, const std::string& text) {
  for (size_t at = 0; at < text.size();) {
    ssize_t written = write(fd, text.data() + at, text.size() - at);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    at += (size_t)written;
  }
}

}  // namespace

std::string in_child(const std::function<std::string()>& body, int limitMs) {
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return "(no pipe)";
  // Text still buffered at the fork would exist in both processes and could be printed twice.
  fflush(nullptr);
  pid_t child = fork();
  if (child < 0) return "(no fork)";
  if (child == 0) {
    close(report[0]);
    write_all(report[1], body());
    _exit(0);
  }
  // While the parent held this write end, read would never report end of file.
  close(report[1]);
  std::string text;
  int64_t deadline = now_ms() + limitMs;
  for (;;) {
    struct pollfd readable = {report[0], POLLIN, 0};
    // Counted from the fixed deadline each round, so a child that trickles output gains no time.
    int64_t left = deadline - now_ms();
    if (left <= 0 || poll(&readable, 1, (int)left) == 0) {
      kill(child, SIGKILL);
      text = "(the child took longer than " + std::to_string(limitMs) + " ms)";
      break;
    }
    char buffer[4096];
    ssize_t got = read(report[0], buffer, sizeof(buffer));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    text.append(buffer, (size_t)got);
  }
  close(report[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // The raw wait status is shown: exit code 1 reads as 256, a SIGKILL as 9.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    text += "(the child ended with status " + std::to_string(status) + ")";
  return text;
}

void quiet_standard_error() {
  int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (quiet >= 0) dup2(quiet, 2);
  if (quiet > 2) close(quiet);
}

bool become_ordinary_user() {
  // Groups go first, as the user change takes away the right to set them; it can also clear the
  // dumpable flag, so that is set last.
  return setgroups(0, nullptr) == 0 &&
         setresgid(kOrdinaryGroup, kOrdinaryGroup, kOrdinaryGroup) == 0 &&
         setresuid(kOrdinaryUser, kOrdinaryUser, kOrdinaryUser) == 0 &&
         prctl(PR_SET_DUMPABLE, 1, 0, 0, 0) == 0;
}

bool kernel_has_user_namespaces() {
  return in_child([] {
           bool made = unshare(CLONE_NEWUSER | CLONE_NEWNS | CLONE_NEWNET) == 0;
           return std::string(made ? "yes" : "no");
         }) == "yes";
}

}  // namespace sandbox_test
