#include "gsdll/session.h"

#include <ghostscript/ierrors.h>

#include "gsdll/device_buffer.h"
#include "gsdll/device_options.h"
#include "gsdll/document_router.h"
#include "gsdll/private_dir.h"
#include "gsdll/protocol.h"
#include "gsdll/time_limit.h"
#include "gsdll/worker_events.h"
#include "gsdll/worker_process.h"

namespace gsdll {

namespace {

constexpr int kOutOfOrder = -1;
// Waits for the answer to the worker's start, which needs no command.
constexpr uint32_t kNoCommand = 0;
// The worker died or broke the protocol.
constexpr int kWorkerLost = gs_error_Fatal;
// The conversion ran past its time limit.
constexpr int kTimeLimitPassed = gs_error_timeout;

struct Session {
  bool alive = false;
  GSDLL_CALLBACK callback = nullptr;
  WorkerProcess worker;
  PrivateDir dir;
  DocumentRouter router;
  int64_t limitMs = 0;
  int64_t deadlineMs = 0;
  bool begun = false;
  bool ended = false;
  int failure = 0;  // the error after which nothing more is fed
};

Session s_session;
// The last worker that answered its exit, still ending perhaps; it is reaped before the next
// one starts. The host's own end need not wait for it.
WorkerProcess s_ending;

struct EndingWorkerRelease {
  ~EndingWorkerRelease() { leave_worker(&s_ending); }
} s_endingRelease;

bool worker_running() { return s_session.worker.pid > 0; }

// Sends a command, if any, and waits for its answer. The device stays locked meanwhile, since
// the interpreter may be writing the page; a worker that does not answer in time is ended.
int exchange(uint32_t command, const char* payload, uint32_t length, int32_t argument = 0) {
  if (!worker_running()) return kWorkerLost;
  lock_device();
  int code = kWorkerLost;
  Answer answer = Answer::kBroken;
  if (command == kNoCommand ||
      send_message(s_session.worker.socket, command, argument, payload, length))
    answer = await_answer(s_session.worker.socket, s_session.deadlineMs, s_session.callback,
                          &code);
  unlock_device();
  if (answer == Answer::kDone) return code;
  kill_worker(&s_session.worker);
  return answer == Answer::kTimedOut ? kTimeLimitPassed : kWorkerLost;
}

bool needs_more_input(int code) { return code == 0 || code == gs_error_NeedInput; }

int feed_interpreter(const char* bytes, size_t length, void*) {
  while (length > 0) {
    uint32_t piece = length < kMaxPayload ? (uint32_t)length : kMaxPayload;
    int code = exchange(kContinue, bytes, piece);
    if (!needs_more_input(code)) return code;
    bytes += piece;
    length -= piece;
  }
  return 0;
}

// The system keeps what was drawn when it is told to show the device.
void show_device() { s_session.callback(GSDLL_SYNC, device_handle(), 0); }

int fail(int code) {
  s_session.failure = code;
  show_device();
  return code;
}

void release() {
  if (worker_running()) kill_worker(&s_session.worker);
  // A worker that was stopped, or that ended quickly, did not say that its device closed.
  if (s_session.callback != nullptr) close_device(s_session.callback);
  unmap_device_pixels();
  remove_private_dir(&s_session.dir);
  s_session.router.Start("");
  s_session.alive = false;
  s_session.callback = nullptr;
  s_session.begun = s_session.ended = false;
  s_session.failure = 0;
}

// Whether a conversion step may go on: an instance, no error yet, begun and not ended.
int conversion_state() {
  if (!s_session.alive || !s_session.begun || s_session.ended) return kOutOfOrder;
  return s_session.failure;
}

}  // namespace

int session_init(GSDLL_CALLBACK callback, int argc, char* argv[]) {
  DeviceOptions options;
  if (s_session.alive || callback == nullptr || !device_options_from(argc, argv, &options))
    return kOutOfOrder;
  s_session.callback = callback;
  s_session.limitMs = time_limit_ms();
  InterpreterArguments arguments;
  build_interpreter_arguments(options, &arguments);
  reap_worker(&s_ending);
  if (!make_private_dir(&s_session.dir) ||
      !start_worker(arguments.argv, s_session.dir.path, &s_session.worker)) {
    release();
    return kOutOfOrder;
  }
  s_session.alive = true;
  s_session.deadlineMs = monotonic_ms() + s_session.limitMs;
  int code = exchange(kNoCommand, nullptr, 0);
  if (code != 0) {
    // A worker whose start failed ends by itself.
    reap_worker(&s_session.worker);
    release();
  }
  return code;
}

int session_begin() {
  if (!s_session.alive || s_session.begun) return kOutOfOrder;
  if (s_session.failure != 0) return s_session.failure;
  s_session.begun = true;
  s_session.deadlineMs = monotonic_ms() + s_session.limitMs;
  s_session.router.Start(s_session.dir.path);
  int code = exchange(kBegin, nullptr, 0);
  return code == 0 ? 0 : fail(code);
}

int session_continue(const char* bytes, int length) {
  if (int state = conversion_state(); state != 0) return state;
  // Zero bytes would tell the interpreter nothing, and are never passed on.
  if (bytes == nullptr || length <= 0) return 0;
  int code = s_session.router.Route(bytes, (size_t)length, feed_interpreter, nullptr);
  return code == 0 ? 0 : fail(code);
}

int session_end() {
  if (int state = conversion_state(); state != 0) return state;
  s_session.ended = true;
  int code = s_session.router.Finish(feed_interpreter, nullptr);
  if (code == 0) code = exchange(kEnd, nullptr, 0);
  // A document need not show its page: the device is shown at its end in any case.
  show_device();
  s_session.failure = code;
  return code;
}

int session_exit() {
  if (!s_session.alive) return kOutOfOrder;
  int code = 0;
  if (worker_running()) {
    s_session.deadlineMs = monotonic_ms() + s_session.limitMs;
    bool clean = !s_session.begun || (s_session.ended && s_session.failure == 0);
    code = exchange(kExit, nullptr, 0, clean ? kQuickExit : 0);
    // One that did not answer was ended already.
    let_worker_end(&s_session.worker, &s_ending);
  }
  release();
  return code;
}

}  // namespace gsdll
