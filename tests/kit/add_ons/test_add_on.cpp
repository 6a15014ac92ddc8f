// A tiny add-on for the image tests: a function, a variable, and a static object that appends
// to the file named by KIT_TEST_ADD_ON_LOG when it is constructed and when it is destroyed,
// which shows that loading runs static construction and unloading runs destruction.
#include <stdio.h>
#include <stdlib.h>

#include <SupportDefs.h>

extern "C" int32 kit_test_dependency_function();

namespace {

void append_to_log(const char* line) {
  const char* path = getenv("KIT_TEST_ADD_ON_LOG");
  if (path == nullptr || path[0] == '\0') return;
  FILE* log = fopen(path, "a");
  if (log == nullptr) return;
  fputs(line, log);
  fclose(log);
}

struct LifeLogger {
  LifeLogger() { append_to_log("constructed\n"); }
  ~LifeLogger() { append_to_log("destroyed\n"); }
};

LifeLogger s_logger;

}  // namespace

extern "C" {

_EXPORT int32 kit_test_variable = 4242;

_EXPORT int32 kit_test_function(int32 value) { return value * 3 + kit_test_dependency_function(); }
}
