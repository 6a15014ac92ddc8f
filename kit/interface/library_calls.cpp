/*
 * Loads a library with its symbols bound at once, so an unresolved one fails here.
 */
#include "library_calls.h"

#include <stdio.h>

void* open_library(const char* soname) {
  void* library = dlopen(soname, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (library == nullptr) fprintf(stderr, "Cannot load %s: %s\n", soname, dlerror());
  return library;
}
