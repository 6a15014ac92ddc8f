// The interpreter worker: one Ghostscript instance in a process of its own, driven by the
// adapter over descriptor 3. Its arguments are the interpreter's. The adapter can end it at
// any moment, which is what stops a document that never ends.
#include <signal.h>
#include <stddef.h>
#include <string.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <ghostscript/gdevdsp.h>
#include <ghostscript/iapi.h>
#include <ghostscript/ierrors.h>

#include "gsdll/worker/display_callbacks.h"
#include "gsdll/worker/worker_channel.h"

namespace {

using gsdll_worker::receive;
using gsdll_worker::send;

constexpr char kDisplayDevice[] = "display";
// Lets out what the interpreter holds back in its output streams until it ends.
constexpr char kFlushOutput[] = "flush (%stderr) (w) file flushfile";

int read_stdin(void*, char* buffer, int length) {
  if (length <= 0) return 0;
  send(gsdll::kStdin, length);
  const gsdll::Message& answer = receive(gsdll::kStdinData);
  int count = answer.header.a;
  if (count < 0) return -1;
  if ((uint32_t)count > answer.header.length) count = (int)answer.header.length;
  if (count > length) count = length;
  memcpy(buffer, answer.payload, (size_t)count);
  return count;
}

int write_output(void*, const char* text, int length) {
  for (int done = 0; done < length;) {
    uint32_t piece = (uint32_t)(length - done) < gsdll::kMaxPayload ? (uint32_t)(length - done)
                                                                     : gsdll::kMaxPayload;
    send(gsdll::kStdout, (int32_t)piece, text + done, piece);
    done += (int)piece;
  }
  return length;
}

int answer_callout(void*, void*, const char* device, int id, int size, void* data) {
  if (device == nullptr || strcmp(device, kDisplayDevice) != 0) return gs_error_unknownerror;
  if (id != DISPLAY_CALLOUT_GET_CALLBACK || data == nullptr ||
      size < (int)sizeof(gs_display_get_callback_t))
    return gs_error_unknownerror;
  auto* request = static_cast<gs_display_get_callback_t*>(data);
  request->callback = gsdll_worker::display_callbacks();
  request->caller_handle = nullptr;
  return 0;
}

// Answers the exit and ends. Nothing is left that could run on, so the adapter's end no longer
// needs to stop the process: it may end after the adapter has gone on.
[[noreturn]] void answer_exit(int code) {
  prctl(PR_SET_PDEATHSIG, 0);
  send(gsdll::kDone, code);
  gsdll_worker::end_worker(0);
}

[[noreturn]] void end_instance(void* instance) {
  int code = gsapi_exit(instance);
  gsapi_delete_instance(instance);
  answer_exit(code);
}

// After a clean end the interpreter's state is sound enough to run the flush, and nothing
// else it would do in its teardown leaves the process.
[[noreturn]] void leave_instance(void* instance) {
  int exitCode = 0;
  answer_exit(gsapi_run_string(instance, kFlushOutput, 0, &exitCode));
}

[[noreturn]] void serve(void* instance) {
  int exitCode = 0;
  for (;;) {
    const gsdll::Message& command = receive(0);
    int code;
    switch (command.header.type) {
      case gsdll::kBegin:
        code = gsapi_run_string_begin(instance, 0, &exitCode);
        break;
      case gsdll::kContinue:
        code = gsapi_run_string_continue(instance, command.payload, command.header.length, 0,
                                         &exitCode);
        break;
      case gsdll::kEnd:
        code = gsapi_run_string_end(instance, 0, &exitCode);
        break;
      case gsdll::kExit:
        if (command.header.a == gsdll::kQuickExit) leave_instance(instance);
        end_instance(instance);
      default:
        gsdll_worker::end_worker(1);
    }
    send(gsdll::kDone, code);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Never outlive the adapter's thread, even while the interpreter is busy.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (argc < 2) return 1;
  void* instance = nullptr;
  if (gsapi_new_instance(&instance, nullptr) < 0 || instance == nullptr) {
    send(gsdll::kDone, gs_error_Fatal);
    return 1;
  }
  gsapi_set_stdio_with_handle(instance, read_stdin, write_output, write_output, nullptr);
  gsapi_register_callout(instance, answer_callout, nullptr);
  gsapi_set_arg_encoding(instance, GS_ARG_ENCODING_UTF8);
  int code = gsapi_init_with_args(instance, argc - 1, argv + 1);
  if (code != 0) {
    // A start that only printed usage information has nothing to end.
    if (code != gs_error_Info) gsapi_exit(instance);
    gsapi_delete_instance(instance);
    send(gsdll::kDone, code);
    return 1;
  }
  send(gsdll::kDone, 0);
  serve(instance);
}
