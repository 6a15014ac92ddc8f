// Preloaded into a conversion (the host and, through the environment, every interpreter
// worker, started or forked), or into the gs command, it logs each call into Ghostscript's
// own library: one line appended to the file $ORVENT_GS_TIMER_OUT when the call returns,
//   PID BEGIN END
// on the monotonic clock that bench/tree-time reports on. A call made from inside another is
// part of it. Each line is written as the call ends, by the process that made it, so
// processes that share Ghostscript's work (a worker that initialised the interpreter once and
// the forks that run each document) log each its own calls, once, whenever and however they
// end; the reader merges the intervals of the whole tree, and what lies outside all of them
// is time in which no process of the tree was inside Ghostscript.
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

namespace {

double now() {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

int s_depth = 0;

// Opened for each line: a worker may close the descriptors it inherited, and a fork shares
// the process's file position anyway; appending keeps each line whole.
void log_call(double begin, double end) {
  const char* path = getenv("ORVENT_GS_TIMER_OUT");
  if (path == nullptr) return;
  int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return;
  char line[96];
  int length = snprintf(line, sizeof(line), "%d %.6f %.6f\n", (int)getpid(), begin, end);
  if (length > 0 && write(fd, line, (size_t)length) < 0) {
    // Nothing to do: a lost line shows as time outside Ghostscript, never as time inside.
  }
  close(fd);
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
  double begin = now();
  s_depth++;
  auto result = real(arguments...);
  s_depth--;
  if (s_depth == 0) log_call(begin, now());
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

extern "C" void gsapi_delete_instance(void* instance) {
  static auto real = real_function<void (*)(void*)>("gsapi_delete_instance");
  double begin = now();
  real(instance);
  if (s_depth == 0) log_call(begin, now());
}
