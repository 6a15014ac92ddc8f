#include "render/gs_binding.h"

#include <stdio.h>
#include <string.h>

#include <mutex>

#include <FindDirectory.h>


std::atomic<image_id> libgs_image{0};

namespace {

// The library's entry points as the load found them; null where it lacks one. Only the
// wrappers below call them.
PFN_gsdll_revision gsdll_revision_entry = nullptr;
PFN_gsdll_init gsdll_init_entry = nullptr;
PFN_gsdll_execute_begin gsdll_execute_begin_entry = nullptr;
PFN_gsdll_execute_cont gsdll_execute_cont_entry = nullptr;
PFN_gsdll_execute_file gsdll_execute_file_entry = nullptr;
PFN_gsdll_execute_end gsdll_execute_end_entry = nullptr;
PFN_gsdll_exit gsdll_exit_entry = nullptr;
PFN_gsdll_lock_device gsdll_lock_device_entry = nullptr;
PFN_gsdll_draw gsdll_draw_entry = nullptr;
PFN_gsdll_sandbox gsdll_sandbox_entry = nullptr;

constexpr char kLibraryLeaf[] = "/libgs.so";

struct EntryPoint {
  const char* name;
  void** pointer;
};

const EntryPoint kEntryPoints[] = {
    {"gsdll_revision", (void**)&gsdll_revision_entry},
    {"gsdll_init", (void**)&gsdll_init_entry},
    {"gsdll_execute_begin", (void**)&gsdll_execute_begin_entry},
    {"gsdll_execute_cont", (void**)&gsdll_execute_cont_entry},
    {"gsdll_execute_file", (void**)&gsdll_execute_file_entry},
    {"gsdll_sandbox", (void**)&gsdll_sandbox_entry},
    {"gsdll_execute_end", (void**)&gsdll_execute_end_entry},
    {"gsdll_exit", (void**)&gsdll_exit_entry},
    {"gsdll_lock_device", (void**)&gsdll_lock_device_entry},
    {"gsdll_draw", (void**)&gsdll_draw_entry},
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

// The library goes when the add-on goes (or the host ends): the interpreters it keeps warm
// end with it, not only with the host.
struct LibraryRelease {
  ~LibraryRelease() {
    image_id image = libgs_image.exchange(0);
    if (image <= 0) return;
    for (const EntryPoint& entry : kEntryPoints) *entry.pointer = nullptr;
    unload_add_on(image);
  }
} s_library_release;

}  // namespace

int init_lib() {
  char path[256];
  library_path(path);
  // Two threads asking at once must not both load; the answer is settled once.
  static std::mutex loading;
  std::lock_guard<std::mutex> hold(loading);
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
  if (gsdll_revision_entry == nullptr) return -1;
  return gsdll_revision_entry(product, copyright, revision, revisiondate);
}

int s_gsdll_init(GSDLL_CALLBACK callback, void* hwnd, int argc, char* argv[]) {
  if (gsdll_init_entry == nullptr) return -1;
  return gsdll_init_entry(callback, hwnd, argc, argv);
}

int s_gsdll_execute_begin(void) {
  if (gsdll_execute_begin_entry == nullptr) return -1;
  return gsdll_execute_begin_entry();
}

int s_gsdll_execute_cont(const char* str, int len) {
  if (gsdll_execute_cont_entry == nullptr) return -1;
  return gsdll_execute_cont_entry(str, len);
}

// A library of the old interface has none: the document is fed then.
int s_gsdll_execute_file(int fd) {
  if (gsdll_execute_file_entry == nullptr) return GSDLL_OUT_OF_ORDER;
  return gsdll_execute_file_entry(fd);
}

int s_gsdll_sandbox(uint32_t* applied, uint32_t* refused) {
  if (gsdll_sandbox_entry == nullptr) return -1;
  return gsdll_sandbox_entry(applied, refused);
}

int s_gsdll_execute_end(void) {
  if (gsdll_execute_end_entry == nullptr) return -1;
  return gsdll_execute_end_entry();
}

int s_gsdll_exit(void) {
  if (gsdll_exit_entry == nullptr) return -1;
  return gsdll_exit_entry();
}

int s_gsdll_lock_device(char* device, int flag) {
  if (gsdll_lock_device_entry == nullptr) return -1;
  return gsdll_lock_device_entry(device, flag);
}

int s_gsdll_draw(char* device, BView* view, BRect dest, BRect src) {
  if (gsdll_draw_entry == nullptr) return -1;
  return gsdll_draw_entry(device, view, dest, src);
}
}
