// The eight entry points the add-on looks up by name; nothing else leaves the library.
#include <dlfcn.h>

#include <ghostscript/iapi.h>

#include "gsdll/device_buffer.h"
#include "gsdll/device_draw.h"
#include "gsdll/gsdll.h"
#include "gsdll/session.h"

namespace {

constexpr int kRefused = -1;

// The interpreter runs in the worker, so the host loads Ghostscript's own library only when
// asked for its revision: linking it would cost every host its whole load.
int ghostscript_revision(gsapi_revision_t* about) {
  using Revision = int (*)(gsapi_revision_t*, int);
  static Revision revision = [] {
    void* library = dlopen(ORVENT_GHOSTSCRIPT_LIBRARY, RTLD_LAZY | RTLD_LOCAL);
    return library != nullptr ? reinterpret_cast<Revision>(dlsym(library, "gsapi_revision"))
                              : nullptr;
  }();
  return revision != nullptr ? revision(about, sizeof(*about)) : kRefused;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int gsdll_revision(const char** product,
                                                          const char** copyright,
                                                          long* revision, long* revisiondate) {
  gsapi_revision_t about;
  if (int code = ghostscript_revision(&about); code != 0) return code;
  if (product != nullptr) *product = about.product;
  if (copyright != nullptr) *copyright = about.copyright;
  if (revision != nullptr) *revision = about.revision;
  if (revisiondate != nullptr) *revisiondate = about.revisiondate;
  return 0;
}

__attribute__((visibility("default"))) int gsdll_init(GSDLL_CALLBACK callback, void* hwnd,
                                                      int argc, char* argv[]) {
  (void)hwnd;  // no windows here
  return gsdll::session_init(callback, argc, argv);
}

__attribute__((visibility("default"))) int gsdll_execute_begin(void) {
  return gsdll::session_begin();
}

__attribute__((visibility("default"))) int gsdll_execute_cont(const char* str, int len) {
  return gsdll::session_continue(str, len);
}

__attribute__((visibility("default"))) int gsdll_execute_end(void) {
  return gsdll::session_end();
}

__attribute__((visibility("default"))) int gsdll_exit(void) { return gsdll::session_exit(); }

__attribute__((visibility("default"))) int gsdll_lock_device(char* device, int flag) {
  if (!gsdll::is_device_handle(device)) return kRefused;
  if (flag == 1) return gsdll::lock_device();
  if (flag == 0) return gsdll::unlock_device();
  return kRefused;
}

__attribute__((visibility("default"))) int gsdll_draw(char* device, BView* view, BRect dest,
                                                      BRect src) {
  if (!gsdll::is_device_handle(device) || view == nullptr) return kRefused;
  return gsdll::draw_device(view, dest, src);
}
}
