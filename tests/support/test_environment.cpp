// Gives every test program the environment its build defines (a private home and settings
// directory, where the build and the corpus are, and the program's own settings), before
// any static constructor of the program reads it; a test program then behaves the same under
// ctest and when started by hand.
#include <stdlib.h>
#include <string.h>

#ifndef ORVENT_TEST_ENVIRONMENT
#error "each test program is built with ORVENT_TEST_ENVIRONMENT"
#endif

__attribute__((constructor(101))) static void apply_test_environment() {
  static char entries[] = ORVENT_TEST_ENVIRONMENT;  // "NAME=value" entries, one per line
  for (char* entry = strtok(entries, "\n"); entry != nullptr; entry = strtok(nullptr, "\n")) {
    char* equals = strchr(entry, '=');
    if (equals == nullptr) continue;
    *equals = '\0';
    setenv(entry, equals + 1, 1);
    *equals = '=';
  }
}
