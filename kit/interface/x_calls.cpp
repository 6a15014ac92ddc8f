/*
 * Fills the table of Xlib functions once per process, stopping at the first lookup that fails.
 */
#define KIT_X_CALLS_DEFINITION
#include "x_calls.h"

XCalls kit_x_calls;

bool x_calls_ready() {
  static const bool ready = [] {
    void* library = open_library(KIT_X11_LIBRARY);
#define KIT_RESOLVE_X_CALL(name) &&resolve_call(library, #name, &kit_x_calls.name)
    return library != nullptr KIT_X_CALLS(KIT_RESOLVE_X_CALL);
#undef KIT_RESOLVE_X_CALL
  }();
  return ready;
}
