// Preloaded into a conversion (the host and, through the environment, the interpreter's
// worker), or into the gs command, it times every call into Ghostscript's own library. Each
// process appends one line to the file $ORVENT_GS_TIMER_OUT, on the one monotonic clock all
// share:
//   worker FIRST INSIDE START END   a process that called Ghostscript, when it ends: the first
//                                   call's start, the time spent inside the calls, when it
//                                   was loaded and when it ended
//   host START END                  the host, when it ends: when it was loaded and ended
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

namespace {

double now() {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

double s_loaded = now();
double s_first = 0;
double s_inside = 0;
int s_depth = 0;

// The process that made no call is the host.
void report() {
  const char* path = getenv("ORVENT_GS_TIMER_OUT");
  FILE* out = path != nullptr ? fopen(path, "a") : nullptr;
  if (out == nullptr) return;
  if (s_first == 0)
    fprintf(out, "host %.6f %.6f\n", s_loaded, now());
  else
    fprintf(out, "worker %.6f %.6f %.6f %.6f\n", s_first, s_inside, s_loaded, now());
  fclose(out);
}

struct Report {
  ~Report() { report(); }
} s_report;

// Times a call; calls made from inside another are already counted.
template <typename Function, typename... Arguments>
int timed(const char* name, Arguments... arguments) {
  static Function real = reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
  if (real == nullptr) abort();
  double begin = now();
  if (s_first == 0) s_first = begin;
  s_depth++;
  int result = real(arguments...);
  s_depth--;
  if (s_depth == 0) s_inside += now() - begin;
  return result;
}

}  // namespace

#define TIMED(name, parameters, arguments)                                   \
  extern "C" int name parameters {                                           \
    return timed<int(*) parameters>(#name, arguments);                       \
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
  static auto real = reinterpret_cast<void (*)(void*)>(dlsym(RTLD_NEXT, "gsapi_delete_instance"));
  if (real == nullptr) abort();
  double begin = now();
  real(instance);
  s_inside += now() - begin;
}

// The worker ends this way, past the destructors.
extern "C" [[noreturn]] void _exit(int status) {
  report();
  reinterpret_cast<void (*)(int)>(dlsym(RTLD_NEXT, "_exit"))(status);
  __builtin_unreachable();
}
