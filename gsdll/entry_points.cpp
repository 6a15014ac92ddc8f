// The entry points the add-on looks up by name, the old interface's eight and one beyond it;
// nothing else leaves the library. Each acts on the calling thread's conversion.
#include <dlfcn.h>

#include <ghostscript/iapi.h>

#include "gsdll/device_draw.h"
#include "gsdll/gsdll.h"
#include "gsdll/sandbox_probe.h"
#include "gsdll/sessions.h"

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

// The calling thread's session, where it has one.
template <typename Step>
int on_session(Step step) {
  gsdll::Session* session = gsdll::current_session();
  return session != nullptr ? step(session) : GSDLL_OUT_OF_ORDER;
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
  gsdll::Session* session = gsdll::take_session();
  if (session == nullptr) return GSDLL_OUT_OF_ORDER;
  int code = session->Init(callback, argc, argv);
  if (code != 0) gsdll::give_back_session();
  return code;
}

__attribute__((visibility("default"))) int gsdll_execute_begin(void) {
  return on_session([](gsdll::Session* session) { return session->Begin(); });
}

__attribute__((visibility("default"))) int gsdll_execute_cont(const char* str, int len) {
  return on_session([&](gsdll::Session* session) { return session->Continue(str, len); });
}

__attribute__((visibility("default"))) int gsdll_execute_file(int fd) {
  return on_session([&](gsdll::Session* session) { return session->RunFile(fd); });
}

__attribute__((visibility("default"))) int gsdll_execute_end(void) {
  return on_session([](gsdll::Session* session) { return session->End(); });
}

__attribute__((visibility("default"))) int gsdll_exit(void) {
  int code = on_session([](gsdll::Session* session) { return session->Exit(); });
  gsdll::give_back_session();
  return code;
}

// Beyond the old interface: the layers of the sandbox the interpreter runs in here
// (gsdll/sandbox_layers.h), applied and refused by the kernel.
__attribute__((visibility("default"))) int gsdll_sandbox(uint32_t* applied, uint32_t* refused) {
  if (applied == nullptr || refused == nullptr) return kRefused;
  return gsdll::probe_sandbox(applied, refused) ? 0 : GSDLL_NO_RESOURCES;
}

__attribute__((visibility("default"))) int gsdll_lock_device(char* device, int flag) {
  gsdll::Device* found = gsdll::device_of(device);
  if (found == nullptr) return kRefused;
  if (flag == 1) return found->Lock();
  if (flag == 0) return found->Unlock();
  return kRefused;
}

__attribute__((visibility("default"))) int gsdll_draw(char* device, BView* view, BRect dest,
                                                      BRect src) {
  gsdll::Device* found = gsdll::device_of(device);
  if (found == nullptr || view == nullptr) return kRefused;
  return gsdll::draw_device(found, view, dest, src);
}
}
