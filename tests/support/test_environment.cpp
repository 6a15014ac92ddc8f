// Gives every test program the environment its build defines (a private home, where the build
// and the corpus are, and the program's own settings), before any static constructor of the
// program reads it; a test program then behaves the same under ctest and when started by hand.
// Each process also gets a settings directory of its own, removed when it ends, since the
// system saves its settings at exit and parallel tests must not read each other's.
#include <ftw.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#ifndef ORVENT_TEST_ENVIRONMENT
#error "each test program is built with ORVENT_TEST_ENVIRONMENT"
#endif

namespace {

char s_config[4096];
pid_t s_owner;

int remove_entry(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }

void remove_private_config() {
  if (getpid() == s_owner) nftw(s_config, remove_entry, 16, FTW_DEPTH | FTW_PHYS);
}

void apply_entries() {
  static char entries[] = ORVENT_TEST_ENVIRONMENT;  // "NAME=value" entries, one per line
  for (char* entry = strtok(entries, "\n"); entry != nullptr; entry = strtok(nullptr, "\n")) {
    char* equals = strchr(entry, '=');
    if (equals == nullptr) continue;
    *equals = '\0';
    setenv(entry, equals + 1, 1);
    *equals = '=';
  }
}

void make_private_config() {
  const char* home = getenv("HOME");
  if (home == nullptr) return;
  snprintf(s_config, sizeof(s_config), "%s/config-XXXXXX", home);
  if (mkdtemp(s_config) == nullptr) return;
  s_owner = getpid();
  setenv("XDG_CONFIG_HOME", s_config, 1);
  // Registered before any static object is built, so it runs after the settings are saved.
  atexit(remove_private_config);
}

}  // namespace

__attribute__((constructor(101))) static void apply_test_environment() {
  apply_entries();
  make_private_config();
}
