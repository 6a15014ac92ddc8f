// The interpreter worker: a Ghostscript instance in a process of its own, driven by the
// adapter over descriptor 3, so that the adapter can end it at any moment, which is what
// stops a document that never ends. Its first argument says how it serves: "--template"
// keeps the started interpreter and forks a copy of it for each conversion; "--single"
// serves one conversion itself. The rest are the interpreter's arguments.
#include <signal.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <ghostscript/iapi.h>
#include <ghostscript/ierrors.h>

#include "gsdll/limits.h"
#include "gsdll/worker/colour_links.h"
#include "gsdll/worker/interpreter_commands.h"
#include "gsdll/worker/template_server.h"
#include "gsdll/worker/without_safer.h"
#include "gsdll/worker/work_dir.h"
#include "gsdll/worker/worker_channel.h"
#include "gsdll/worker/worker_sandbox.h"
#include "gsdll/worker_mode.h"

namespace {

using gsdll_worker::send;

// Where the worker keeps its files. Static, for the signal handler that removes them.
struct Directories {
  char base[4096];
  char work[4096];
};
Directories s_directories;

// A worker takes its directory with it, however it ends: by itself, when its adapter is gone
// (a template sees that as the end of its channel, also while it starts), or, for a --single
// worker, by SIGTERM, which comes when the adapter's thread goes.
void remove_directories() {
  gsdll_worker::remove_work_dir_from_handler(s_directories.work);
  rmdir(s_directories.base);
}

void end_with_adapter(int) { gsdll_worker::end_worker(1); }

bool set_limit(int resource, double soft, double hard) {
  struct rlimit limit = {(rlim_t)soft, (rlim_t)hard};
  return setrlimit(resource, &limit) == 0;
}

// What a document may take: memory for the interpreter's own use, and bytes in its
// temporary files; a write past that fails, rather than ending the process.
void limit_resources() {
  double temporary = gsdll::limit_value(gsdll::kTemporaryLimit) * gsdll::kMebibyte;
  double pages = gsdll::limit_value(gsdll::kPictureLimit) * 4 + gsdll::kMebibyte;
  set_limit(RLIMIT_FSIZE, temporary, temporary > pages ? temporary : pages);
  signal(SIGXFSZ, SIG_IGN);
#if !defined(__SANITIZE_ADDRESS__)
  // AddressSanitizer's shadow memory counts as data; a build with it has no such limit.
  double memory = gsdll::limit_value(gsdll::kMemoryLimit) * gsdll::kMebibyte;
  set_limit(RLIMIT_DATA, memory, memory);
#endif
}

bool find_directories() {
  const char* base = getenv(gsdll::kWorkerDirVariable);
  if (base == nullptr || base[0] != '/') return false;
  int baseLength = snprintf(s_directories.base, sizeof(s_directories.base), "%s", base);
  int workLength = snprintf(s_directories.work, sizeof(s_directories.work), "%s%s", base,
                            gsdll::kWorkDirLeaf);
  return baseLength > 0 && baseLength < (int)sizeof(s_directories.base) && workLength > 0 &&
         workLength < (int)sizeof(s_directories.work) &&
         gsdll_worker::make_work_dir(s_directories.work);
}

// An adapter that went before the signal was asked for is seen later: the worker's next
// message to it fails, and that ends the worker too.
void serve_alone() {
  gsdll_worker::at_end(remove_directories);
  struct sigaction ending = {};
  ending.sa_handler = end_with_adapter;
  sigaction(SIGTERM, &ending, nullptr);
  prctl(PR_SET_PDEATHSIG, SIGTERM);
}

void tell_start(int code) { send(gsdll::DoneReport{code, gsdll_worker::fault_of(code)}); }

// The sandbox a --single worker has before a document, told, and nothing else.
[[noreturn]] void tell_sandbox_alone() {
  gsdll_worker::at_end(remove_directories);
  gsdll_worker::confine_start(false, s_directories.base, s_directories.work,
                              sizeof(s_directories.work));
  gsdll_worker::give_up_rights(-1);
  send(gsdll_worker::sandbox_report());
  gsdll_worker::end_worker(0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  bool asTemplate = strcmp(argv[1], gsdll::kTemplateMode) == 0;
  bool probing = strcmp(argv[1], gsdll::kSandboxMode) == 0;
  if (!asTemplate && !probing && strcmp(argv[1], gsdll::kSingleMode) != 0) return 1;
  if (!find_directories()) {
    send(gsdll::DoneReport{gs_error_Fatal, gsdll::Fault::kWorkerLost});
    return 1;
  }
  if (probing) tell_sandbox_alone();
  if (argc < 3) return 1;
  // A template is ended by the end of its channel, so that it outlives the thread that
  // started it; a --single worker never outlives the adapter's thread.
  if (asTemplate)
    gsdll_worker::at_end(remove_directories);
  else
    serve_alone();
  // The sandbox first, while the worker has one thread and before anything of the
  // interpreter runs; the adapter hears what of it holds.
  gsdll_worker::confine_start(asTemplate, s_directories.base, s_directories.work,
                              sizeof(s_directories.work));
  send(gsdll_worker::sandbox_report());
  limit_resources();
#if defined(ORVENT_TEST_WITHOUT_SAFER)
  gsdll_worker::switch_safer_off(argc - 2, argv + 2);
#endif
  void* instance = nullptr;
  if (gsapi_new_instance(&instance, nullptr) < 0 || instance == nullptr) {
    tell_start(gs_error_Fatal);
    return 1;
  }
  gsdll_worker::connect_stdio(instance);
  gsapi_set_arg_encoding(instance, GS_ARG_ENCODING_UTF8);
  gsdll_worker::tell_events(!asTemplate);
  int code = gsapi_init_with_args(instance, argc - 2, argv + 2);
  if (code != 0) {
    // A start that only printed usage information has nothing to end.
    if (code != gs_error_Info) gsapi_exit(instance);
    gsapi_delete_instance(instance);
    tell_start(code);
    return 1;
  }
  tell_start(0);
  if (asTemplate) {
    gsdll_worker::build_colour_links(instance);
    gsdll_worker::serve_copies(instance, s_directories.base, s_directories.work);
  }
  gsdll_worker::serve_instance();
}
