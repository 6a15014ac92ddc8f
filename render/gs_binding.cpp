#include "render/gs_binding.h"

#include <stdio.h>
#include <string.h>

#include <FindDirectory.h>

#include "render/interpreter_lock.h"

std::atomic<image_id> libgs_image{0};

PFN_gsdll_revision _gsdll_revision = nullptr;
PFN_gsdll_init _gsdll_init = nullptr;
PFN_gsdll_execute_begin _gsdll_execute_begin = nullptr;
PFN_gsdll_execute_cont _gsdll_execute_cont = nullptr;
PFN_gsdll_execute_end _gsdll_execute_end = nullptr;
PFN_gsdll_exit _gsdll_exit = nullptr;
PFN_gsdll_lock_device _gsdll_lock_device = nullptr;
PFN_gsdll_draw _gsdll_draw = nullptr;

namespace {

constexpr char kLibraryLeaf[] = "/libgs.so";

struct EntryPoint {
  const char* name;
  void** pointer;
};

const EntryPoint kEntryPoints[] = {
    {"gsdll_revision", (void**)&_gsdll_revision},
    {"gsdll_init", (void**)&_gsdll_init},
    {"gsdll_execute_begin", (void**)&_gsdll_execute_begin},
    {"gsdll_execute_cont", (void**)&_gsdll_execute_cont},
    {"gsdll_execute_end", (void**)&_gsdll_execute_end},
    {"gsdll_exit", (void**)&_gsdll_exit},
    {"gsdll_lock_device", (void**)&_gsdll_lock_device},
    {"gsdll_draw", (void**)&_gsdll_draw},
};

// The library's path; an empty buffer when the directory cannot be told, which no load finds.
void library_path(char path[256]) {
  path[0] = '\0';
  if (find_directory(B_COMMON_LIB_DIRECTORY, 0, false, path, 256) != B_OK) {
    path[0] = '\0';
    return;
  }
  if (strlen(path) + sizeof(kLibraryLeaf) > 256) {
    path[0] = '\0';
    return;
  }
  strcat(path, kLibraryLeaf);
}

}  // namespace

int init_lib() {
  char path[256];
  library_path(path);
  // Two threads asking at once must not both load; the answer is settled once.
  InterpreterLock hold;
  if (libgs_image < 0) return -1;
  if (libgs_image > 0) return 0;
  image_id image = path[0] != '\0' ? load_add_on(path) : B_ENTRY_NOT_FOUND;
  if (image <= 0) {
    libgs_image = image < 0 ? image : B_ERROR;
    return -1;
  }
  for (const EntryPoint& entry : kEntryPoints)
    get_image_symbol(image, entry.name, B_SYMBOL_TYPE_TEXT, entry.pointer);
  libgs_image = image;
  return 0;
}

extern "C" {

int s_gsdll_revision(const char** product, const char** copyright, long* revision,
                     long* revisiondate) {
  if (_gsdll_revision == nullptr) return -1;
  return _gsdll_revision(product, copyright, revision, revisiondate);
}

int s_gsdll_init(GSDLL_CALLBACK callback, void* hwnd, int argc, char* argv[]) {
  if (_gsdll_init == nullptr) return -1;
  return _gsdll_init(callback, hwnd, argc, argv);
}

int s_gsdll_execute_begin(void) {
  if (_gsdll_execute_begin == nullptr) return -1;
  return _gsdll_execute_begin();
}

int s_gsdll_execute_cont(const char* str, int len) {
  if (_gsdll_execute_cont == nullptr) return -1;
  return _gsdll_execute_cont(str, len);
}

int s_gsdll_execute_end(void) {
  if (_gsdll_execute_end == nullptr) return -1;
  return _gsdll_execute_end();
}

int s_gsdll_exit(void) {
  if (_gsdll_exit == nullptr) return -1;
  return _gsdll_exit();
}

int s_gsdll_lock_device(char* device, int flag) {
  if (_gsdll_lock_device == nullptr) return -1;
  return _gsdll_lock_device(device, flag);
}

int s_gsdll_draw(char* device, BView* view, BRect dest, BRect src) {
  if (_gsdll_draw == nullptr) return -1;
  return _gsdll_draw(device, view, dest, src);
}
}
