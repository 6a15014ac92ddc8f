// Functions of a system library looked up when first needed rather than linked: a host that
// never opens a window or draws text does not pay for loading Xlib, FreeType and fontconfig
// and all they bring.
#ifndef KIT_INTERFACE_LIBRARY_CALLS_H
#define KIT_INTERFACE_LIBRARY_CALLS_H

#include <dlfcn.h>

// The library by its file name, kept loaded for the life of the process; null when it cannot
// be loaded, with the reason on standard error.
void* open_library(const char* soname);

// One member of a table of looked-up functions: a pointer named and typed as the function.
#define KIT_CALL_MEMBER(name) decltype(&::name) name;

// Looks up one function of the library into `slot`; false when it has none of that name.
template <typename Function>
bool resolve_call(void* library, const char* name, Function* slot) {
  *slot = reinterpret_cast<Function>(dlsym(library, name));
  return *slot != nullptr;
}

#endif
