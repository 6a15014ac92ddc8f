/*
 * Loads shared libraries with dlopen and gives out small integer ids for them, finds their symbols
 * by name and kind, and tells which directory the library behind an address stands in. The ids
 * index one table that all threads share under a mutex, while the text of a failed load is kept
 * per thread. A caller loads first, looks up symbols with the id, and unloads last; from then on
 * the id is refused.
 */
#include <dlfcn.h>
#include <elf.h>
#include <errno.h>
#include <limits.h>
#include <link.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <mutex>
#include <vector>

#include <image.h>

namespace {

// Image ids are positions in this table plus one; an unloaded slot stays empty.
std::mutex s_images_lock;
std::vector<void*> s_images;
thread_local char s_error[512];

// Text longer than the buffer is cut to 511 characters and still terminated; null clears it.
void remember_error(const char* text) {
  snprintf(s_error, sizeof(s_error), "%s", text != nullptr ? text : "");
}

// An id out of range and an id whose slot was emptied both give null, so callers need one test for
// either.
void* handle_of(image_id image) {
  std::lock_guard<std::mutex> hold(s_images_lock);
  if (image <= 0 || (size_t)image > s_images.size()) return nullptr;
  return s_images[(size_t)image - 1];
}

// Whether the address belongs to the image itself, not to a library it pulled in.
bool defined_by(void* handle, void* address) {
  struct link_map* own = nullptr;
  struct link_map* holder = nullptr;
  Dl_info info;
  if (dlinfo(handle, RTLD_DI_LINKMAP, &own) != 0 || own == nullptr) return false;
  // dlsym also searches the libraries an image depends on; a symbol found there has another link
  // map than the handle's.
  if (dladdr1(address, &info, reinterpret_cast<void**>(&holder), RTLD_DL_LINKMAP) == 0)
    return false;
  return holder == own;
}

// The kind comes from the ELF symbol entry at the address. Without an entry, just
// B_SYMBOL_TYPE_ANY matches.
bool symbol_has_type(void* address, int32 symbolType) {
  if (symbolType == B_SYMBOL_TYPE_ANY) return true;
  Dl_info info;
  ElfW(Sym)* symbol = nullptr;
  if (dladdr1(address, &info, reinterpret_cast<void**>(&symbol), RTLD_DL_SYMENT) == 0 ||
      symbol == nullptr)
    return false;
  int type = ELF64_ST_TYPE(symbol->st_info);
  if (symbolType == B_SYMBOL_TYPE_TEXT) return type == STT_FUNC || type == STT_GNU_IFUNC;
  if (symbolType == B_SYMBOL_TYPE_DATA) return type == STT_OBJECT || type == STT_COMMON;
  return false;
}

}  // namespace

extern "C" image_id load_add_on(const char* path) {
  remember_error(nullptr);
  struct stat info;
  if (path == nullptr || stat(path, &info) != 0) {
    remember_error("no such file");
    return B_ENTRY_NOT_FOUND;
  }
  // dlopen searches the system's library directories for a name without a slash; the
  // file that stat found is the one in the working directory, so that is the one to load.
  char local[PATH_MAX];
  if (strchr(path, '/') == nullptr) {
    if (snprintf(local, sizeof(local), "./%s", path) >= (int)sizeof(local)) {
      remember_error("name too long");
      return B_NAME_TOO_LONG;
    }
    path = local;
  }
  // RTLD_NOW makes an unresolved function fail here rather than at its first call; RTLD_LOCAL
  // keeps the image's symbols from satisfying libraries loaded later.
  void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    remember_error(dlerror());
    return B_NOT_AN_EXECUTABLE;
  }
  std::lock_guard<std::mutex> hold(s_images_lock);
  // Slots are not reused, so an old id cannot come to mean a newer image. The first load gets id
  // 1.
  s_images.push_back(handle);
  return (image_id)s_images.size();
}

extern "C" status_t unload_add_on(image_id image) {
  void* handle;
  {
    std::lock_guard<std::mutex> hold(s_images_lock);
    if (image <= 0 || (size_t)image > s_images.size() || s_images[(size_t)image - 1] == nullptr)
      return B_BAD_IMAGE_ID;
    handle = s_images[(size_t)image - 1];
    // Emptied under the lock before dlclose, so of two threads unloading the same id just one gets
    // the handle.
    s_images[(size_t)image - 1] = nullptr;
  }
  // The image's static destructors run here, outside the table's lock.
  return dlclose(handle) == 0 ? B_OK : B_ERROR;
}

extern "C" status_t get_image_symbol(image_id image, const char* name, int32 symbolType,
                                     void** location) {
  if (name == nullptr || location == nullptr) return B_BAD_VALUE;
  void* handle = handle_of(image);
  if (handle == nullptr) return B_BAD_IMAGE_ID;
  dlerror();
  void* address = dlsym(handle, name);
  if (address == nullptr || !defined_by(handle, address) || !symbol_has_type(address, symbolType))
    return B_MISSING_SYMBOL;
  *location = address;
  return B_OK;
}

// Points into the calling thread's buffer: the next load_add_on on that thread overwrites it, and
// a successful load leaves it empty.
extern "C" const char* add_on_error_text(void) { return s_error; }

extern "C" status_t find_image_directory(const void* address, char* path, int32 length) {
  if (path == nullptr || length <= 0) return B_BAD_VALUE;
  Dl_info info;
  if (dladdr(address, &info) == 0 || info.dli_fname == nullptr || info.dli_fname[0] == '\0')
    return B_ENTRY_NOT_FOUND;
  char resolved[PATH_MAX];
  if (realpath(info.dli_fname, resolved) == nullptr) return status_from_errno(errno);
  // Cutting at the last slash turns "/usr/lib/a.so" into "/usr/lib"; for "/a.so" the slash itself
  // is kept, giving "/".
  char* slash = strrchr(resolved, '/');
  if (slash == nullptr) return B_ENTRY_NOT_FOUND;
  *(slash == resolved ? slash + 1 : slash) = '\0';
  int needed = snprintf(path, (size_t)length, "%s", resolved);
  return needed >= 0 && needed < length ? B_OK : B_BUFFER_OVERFLOW;
}
