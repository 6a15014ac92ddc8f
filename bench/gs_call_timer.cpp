// Preloaded into a conversion, it times every call into Ghostscript's own library and, when
// the process ends, writes how long the conversion took from its first call into Ghostscript
// to the end of the process, and how much of that the calls took. Starting the host and
// loading the libraries, which a host that stays up pays once, are left out.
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

double s_start = 0;  // the first call's start
double s_inside = 0;
int s_depth = 0;

struct Report {
  ~Report() {
    if (s_start == 0) return;
    double total = now() - s_start;
    if (const char* path = getenv("ORVENT_GS_TIMER_OUT"))
      if (FILE* out = fopen(path, "w")) {
        fprintf(out, "%.6f %.6f\n", total, s_inside);
        fclose(out);
      }
  }
} s_report;

// Times a call; calls made from inside another are already counted.
template <typename Function, typename... Arguments>
int timed(const char* name, Arguments... arguments) {
  static Function real = reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
  if (real == nullptr) abort();
  double begin = now();
  if (s_start == 0) s_start = begin;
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
TIMED(gsapi_delete_instance, (void* instance), ARGS(instance))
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
