// Preloaded into a conversion (the host and, through the environment, every interpreter
// worker, started or forked), or into the gs command, it logs each call into Ghostscript's
// own library: one line appended to the file $ORVENT_GS_TIMER_OUT when the call begins and
// one when it returns,
//   PID BEGIN open
//   PID BEGIN END
// on the monotonic clock that bench/tree-time reports on. A call made from inside another is
// part of it. A process ended by a signal inside a call (an interpreter stopped once its
// page is in: SIGKILL for a forked copy, SIGTERM for a `--single` worker, which then only
// removes its directory) never returns from it: whoever sends the signal logs
//   PID TIME killed
// and the reader ends the open call there. Each process logs its own calls, so processes
// that share Ghostscript's work (a worker that initialised the interpreter once and the forks
// that run each document) log each call once, however they end; the reader merges the
// intervals of the whole tree, and what lies outside all of them is time in which no process
// of the tree was inside Ghostscript.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include "monotonic_clock.h"

namespace {

int s_depth = 0;

// Opened for each line: a worker may close the descriptors it inherited, and a fork shares
// the process's file position anyway; appending keeps each line whole.
void log_line(const char* format, int pid, double time, double end) {
  const char* path = getenv("ORVENT_GS_TIMER_OUT");
  if (path == nullptr) return;
  int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return;
  char line[96];
  int length = snprintf(line, sizeof(line), format, pid, time, end);
  if (length > 0 && write(fd, line, (size_t)length) < 0) {
    // Nothing to do: a lost line shows as time outside Ghostscript, never as time inside.
  }
  close(fd);
}

void log_open(double begin) { log_line("%d %.6f open\n", (int)getpid(), begin, 0); }
void log_call(double begin, double end) { log_line("%d %.6f %.6f\n", (int)getpid(), begin, end); }
void log_kill(int pid) {
  if (pid > 0) log_line("%d %.6f killed\n", pid, monotonic_now(), 0);
}

// The process a process descriptor stands for, from /proc/self/fdinfo.
int pid_of_pidfd(int pidfd) {
  char path[64];
  snprintf(path, sizeof(path), "/proc/self/fdinfo/%d", pidfd);
  FILE* info = fopen(path, "re");
  if (info == nullptr) return -1;
  int pid = -1;
  char line[128];
  while (fgets(line, sizeof(line), info) != nullptr)
    if (strncmp(line, "Pid:", 4) == 0) pid = atoi(line + 4);
  fclose(info);
  return pid;
}

template <typename Function>
Function real_function(const char* name) {
  auto real = reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
  if (real == nullptr) abort();
  return real;
}

// Times a call; calls made from inside another are already counted.
template <typename Function, typename... Arguments>
auto timed(Function real, Arguments... arguments) {
  double begin = monotonic_now();
  if (s_depth == 0) log_open(begin);
  s_depth++;
  auto result = real(arguments...);
  s_depth--;
  if (s_depth == 0) log_call(begin, monotonic_now());
  return result;
}

}  // namespace

#define TIMED(name, parameters, arguments)                                      \
  extern "C" int name parameters {                                              \
    static auto real = real_function<int(*) parameters>(#name);                 \
    return timed(real, arguments);                                              \
  }
#define ARGS(...) __VA_ARGS__

TIMED(gsapi_new_instance, (void** instance, void* handle), ARGS(instance, handle))
TIMED(gsapi_init_with_args, (void* instance, int argc, char** argv), ARGS(instance, argc, argv))
TIMED(gsapi_run_string_begin, (void* instance, int user_errors, int* exit_code),
      ARGS(instance, user_errors, exit_code))
TIMED(gsapi_run_string_continue,
      (void* instance, const char* str, unsigned int length, int user_errors, int* exit_code),
      ARGS(instance, str, length, user_errors, exit_code))
TIMED(gsapi_run_string_end, (void* instance, int user_errors, int* exit_code),
      ARGS(instance, user_errors, exit_code))
TIMED(gsapi_run_string_with_length,
      (void* instance, const char* str, unsigned int length, int user_errors, int* exit_code),
      ARGS(instance, str, length, user_errors, exit_code))
TIMED(gsapi_run_string, (void* instance, const char* str, int user_errors, int* exit_code),
      ARGS(instance, str, user_errors, exit_code))
TIMED(gsapi_run_file, (void* instance, const char* file_name, int user_errors, int* exit_code),
      ARGS(instance, file_name, user_errors, exit_code))
TIMED(gsapi_exit, (void* instance), ARGS(instance))

namespace {

bool ends_a_worker(int signal) { return signal == SIGKILL || signal == SIGTERM; }

}  // namespace

// The two ways a process is sent such a signal here: kill, and pidfd_send_signal through
// syscall.
extern "C" int kill(pid_t pid, int signal) {
  static auto real = real_function<int (*)(pid_t, int)>("kill");
  int result = real(pid, signal);
  if (result == 0 && ends_a_worker(signal)) log_kill((int)pid);
  return result;
}

extern "C" long syscall(long number, ...) {
  static auto real = real_function<long (*)(long, ...)>("syscall");
  va_list list;
  va_start(list, number);
  long a[6];
  for (long& argument : a) argument = va_arg(list, long);
  va_end(list);
  bool killing = number == SYS_pidfd_send_signal && ends_a_worker((int)a[1]);
  int pid = killing ? pid_of_pidfd((int)a[0]) : -1;
  long result = real(number, a[0], a[1], a[2], a[3], a[4], a[5]);
  if (killing && result == 0) log_kill(pid);
  return result;
}

extern "C" void gsapi_delete_instance(void* instance) {
  static auto real = real_function<void (*)(void*)>("gsapi_delete_instance");
  double begin = monotonic_now();
  if (s_depth == 0) log_open(begin);
  real(instance);
  if (s_depth == 0) log_call(begin, monotonic_now());
}
