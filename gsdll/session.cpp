#include "gsdll/session.h"

#include <string.h>

#include <ghostscript/ierrors.h>

#include "gsdll/device_buffer.h"
#include "gsdll/device_options.h"
#include "gsdll/document_router.h"
#include "gsdll/ending_workers.h"
#include "gsdll/feed_memory.h"
#include "gsdll/limits.h"
#include "gsdll/private_dir.h"
#include "gsdll/protocol.h"
#include "gsdll/template_pool.h"
#include "gsdll/worker_events.h"
#include "gsdll/worker_mode.h"
#include "gsdll/worker_process.h"

namespace gsdll {

namespace {

constexpr int kOutOfOrder = -1;
// The worker died or broke the protocol.
constexpr int kWorkerLost = gs_error_Fatal;
// What the add-on is told when the conversion passed one of its limits.
constexpr int kTimeLimitPassed = GSDLL_TIMED_OUT;
constexpr int kTemporaryLimitPassed = GSDLL_TEMPORARY_LIMIT;
constexpr int kPictureLimitPassed = GSDLL_PICTURE_LIMIT;

// The document, batched into pieces of this size, each in a slot of the feed memory: one
// message, and one answer, for each.
constexpr size_t kBatch = kMaxData;
// No memory to feed a document through: there would be none for its page either.
constexpr int kNoFeedMemory = gs_error_VMerror;

struct Session {
  bool alive = false;
  GSDLL_CALLBACK callback = nullptr;
  WorkerProcess worker;
  PrivateDir dir;        // the directory of a worker of its own; a copy's is its template's
  char workDir[sizeof(ForkedCopy::workDir)] = "";  // the interpreter's temporary directory
  DocumentRouter router;
  int64_t limitMs = 0;
  int64_t deadlineMs = 0;
  uint64_t temporaryLimit = 0;  // bytes
  bool begun = false;
  bool ended = false;
  bool finished = false;  // the document ended early: it quit, or its last wanted page is in
  int failure = 0;  // the error after which nothing more is fed
  bool answerDue = false;  // a batch was sent and its answer is still to come
  size_t batched = 0;
  int feedMemory = -1;          // the memory batches are made in
  bool feedMemorySent = false;  // the interpreter has it
  uint32_t slot = 0;            // the slot being filled
  size_t slotUsed[kFeedSlots] = {};  // how much of each slot this document wrote
};

Session s_session;
// The last worker that answered its exit, still ending perhaps; it is reaped before the next
// one starts. The host's own end need not wait for it.
WorkerProcess s_ending;

struct EndingWorkerRelease {
  ~EndingWorkerRelease() { leave_worker(&s_ending); }
} s_endingRelease;

bool worker_running() { return s_session.worker.pid > 0; }

// What the document's temporary files take; its own spooled PDF does not count.
uint64_t temporary_bytes() {
  if (s_session.workDir[0] == '\0') return 0;
  return bytes_below(s_session.workDir, s_session.router.SpoolPath());
}

// Whether the document may go on writing temporary files.
bool within_temporary_limit() { return temporary_bytes() <= s_session.temporaryLimit; }

// Whether the document passed the limit by the end of a command: it wrote more than it may,
// or its last write was stopped at the limit and failed the command.
bool passed_temporary_limit(int code) {
  uint64_t bytes = temporary_bytes();
  if (bytes > s_session.temporaryLimit) return true;
  return code != 0 && code != gs_error_Quit && bytes == s_session.temporaryLimit;
}

// A worker of its own goes in the background, with its directory, while the host writes the
// picture; a copy is its template's to collect.
void end_last_page_worker() {
  if (s_session.worker.child)
    end_worker_in_background(&s_session.worker, &s_session.dir);
  else
    kill_worker(&s_session.worker);
}

// Waits for the answer to what was sent, the device locked meanwhile since the interpreter
// may be writing the page. A worker that does not answer in time, or passes a limit, is
// ended; one whose last wanted page is in was ended by the wait.
int await(const char* what) {
  (void)what;
  lock_device();
  int code = kWorkerLost;
  Answer answer = await_answer(s_session.worker.socket, s_session.deadlineMs, s_session.callback,
                               within_temporary_limit, &code);
  unlock_device();
  switch (answer) {
    case Answer::kDone:
      // A refused page fails the document, even where the interpreter went on with the page
      // it had; an error that follows a write the file-size limit stopped is that limit's.
      if (take_page_refusal()) return kPictureLimitPassed;
      if (passed_temporary_limit(code)) return kTemporaryLimitPassed;
      return code;
    case Answer::kLastPage: {
      // Measured before the copy goes: its template may clear the directory once it has.
      bool overLimit = passed_temporary_limit(0);
      end_last_page_worker();
      s_session.finished = true;
      if (take_page_refusal()) return kPictureLimitPassed;
      return overLimit ? kTemporaryLimitPassed : 0;
    }
    case Answer::kTimedOut:
      kill_worker(&s_session.worker);
      return kTimeLimitPassed;
    case Answer::kOverLimit:
      kill_worker(&s_session.worker);
      return kTemporaryLimitPassed;
    case Answer::kBroken:
      break;
  }
  kill_worker(&s_session.worker);
  return kWorkerLost;
}

template <typename T>
int exchange(const T& command, const void* data = nullptr, uint32_t length = 0) {
  if (!worker_running()) return kWorkerLost;
  if (!send_message(s_session.worker.socket, command, data, length)) {
    kill_worker(&s_session.worker);
    return kWorkerLost;
  }
  return await("command");
}

// A document that quits has ended: what follows it is not read, as the interpreter would not.
int outcome(int code) {
  if (code != gs_error_Quit) return code;
  s_session.finished = true;
  return 0;
}

// The answer to the batch sent last, if one is due.
int collect_batch() {
  if (!s_session.answerDue) return 0;
  s_session.answerDue = false;
  return outcome(await("batch"));
}

// Names the slot just filled; the slot after it is filled next.
bool send_batch_message(size_t length) {
  int fd = s_session.feedMemorySent ? -1 : s_session.feedMemory;
  if (!send_message(s_session.worker.socket, ContinueCommand{s_session.slot, (uint32_t)length},
                    nullptr, 0, fd))
    return false;
  s_session.feedMemorySent = true;
  s_session.slot = (s_session.slot + 1) % kFeedSlots;
  return true;
}

// Sends what is batched without waiting for its answer: the interpreter reads the next batch
// while the add-on reads the document on. The answer to the batch before is collected first,
// which frees the slot that is filled next.
int send_batch() {
  if (s_session.batched == 0) return 0;
  if (int code = collect_batch(); code != 0 || s_session.finished) return code;
  if (!worker_running()) return kWorkerLost;
  size_t length = s_session.batched;
  s_session.batched = 0;
  if (!send_batch_message(length)) {
    kill_worker(&s_session.worker);
    return kWorkerLost;
  }
  s_session.answerDue = true;
  return 0;
}

class InterpreterSink : public DocumentSink {
 public:
  int Feed(const char* bytes, size_t length) override {
    while (length > 0 && !s_session.finished) {
      size_t room = kBatch - s_session.batched;
      size_t taken = length < room ? length : room;
      memcpy(feed_slot(s_session.slot) + s_session.batched, bytes, taken);
      s_session.batched += taken;
      size_t& used = s_session.slotUsed[s_session.slot];
      if (s_session.batched > used) used = s_session.batched;
      bytes += taken;
      length -= taken;
      if (s_session.batched == kBatch)
        if (int code = send_batch(); code != 0) return code;
    }
    return 0;
  }

  int RunPdf(const char* path) override {
    if (int code = Flush(); code != 0 || s_session.finished) return code;
    return outcome(exchange(RunPdfCommand{}, path, (uint32_t)strlen(path)));
  }

  // Everything batched is sent and answered.
  int Flush() {
    if (int code = send_batch(); code != 0 || s_session.finished) return code;
    return collect_batch();
  }
};

InterpreterSink s_sink;

// The add-on keeps what was drawn when it is told to show the device.
void show_device() { s_session.callback(GSDLL_SYNC, device_handle(), 0); }

int fail(int code) {
  s_session.failure = code;
  show_device();
  return code;
}

// The next interpreter maps the same memory: nothing of this document may be there for it.
void forget_document_bytes() {
  for (uint32_t slot = 0; slot < kFeedSlots; slot++) {
    memset(feed_slot(slot), 0, s_session.slotUsed[slot]);
    s_session.slotUsed[slot] = 0;
  }
}

void release() {
  if (worker_running()) kill_worker(&s_session.worker);
  // A worker that was stopped, or that ended quickly, did not say that its device closed.
  if (s_session.callback != nullptr) close_device(s_session.callback);
  unmap_device_pixels();
  take_page_refusal();
  remove_private_dir(&s_session.dir);
  s_session.workDir[0] = '\0';
  s_session.router.Start("");
  s_session.alive = false;
  s_session.callback = nullptr;
  s_session.begun = s_session.ended = s_session.finished = s_session.answerDue = false;
  s_session.batched = 0;
  s_session.feedMemorySent = false;
  s_session.slot = 0;
  forget_document_bytes();
  s_session.failure = 0;
}

// Whether a conversion step may go on: an instance, no error yet, begun and not ended.
int conversion_state() {
  if (!s_session.alive || !s_session.begun || s_session.ended) return kOutOfOrder;
  return s_session.failure;
}

// A worker of its own, for when no template can serve: it starts the interpreter itself.
bool start_own_worker(char* const arguments[]) {
  if (!start_worker_in_new_dir(kSingleMode, arguments, &s_session.dir, &s_session.worker))
    return false;
  snprintf(s_session.workDir, sizeof(s_session.workDir), "%s%s", s_session.dir.path,
           kWorkDirLeaf);
  return true;
}

// The interpreter for this conversion: a copy of the template, or a worker of its own. 0, or
// the code of the interpreter's start.
int start_interpreter(char* const arguments[]) {
  ForkedCopy copy;
  if (fork_copy(arguments, s_session.deadlineMs, &copy)) {
    s_session.worker = copy.process;
    snprintf(s_session.workDir, sizeof(s_session.workDir), "%s", copy.workDir);
    return 0;
  }
  if (copy.code != 0) return copy.code;
  return start_own_worker(arguments) ? 0 : kOutOfOrder;
}

// Starts the interpreter and waits until it says it has started. A copy lost before that (a
// spare that died as it was handed out) is no fault of any document: its template is asked
// once more.
int start_and_await_interpreter(char* const arguments[]) {
  for (int attempt = 0;; attempt++) {
    if (int code = start_interpreter(arguments); code != 0) return code;
    bool copy = !s_session.worker.child;
    s_session.alive = true;
    int code = await("start");
    if (code != kWorkerLost || !copy || attempt > 0) return code;
    close_device(s_session.callback);
    unmap_device_pixels();
  }
}

}  // namespace

int session_init(GSDLL_CALLBACK callback, int argc, char* argv[]) {
  DeviceOptions options;
  if (s_session.alive || callback == nullptr || !device_options_from(argc, argv, &options))
    return kOutOfOrder;
  s_session.feedMemory = feed_memory_descriptor();
  if (s_session.feedMemory < 0) return kNoFeedMemory;
  s_session.callback = callback;
  s_session.limitMs = (int64_t)(limit_value(kTimeLimit) * 1000);
  s_session.temporaryLimit = (uint64_t)(limit_value(kTemporaryLimit) * kMebibyte);
  s_session.deadlineMs = monotonic_ms() + s_session.limitMs;
  GhostscriptArguments arguments;
  build_ghostscript_arguments(options, &arguments);
  reap_worker(&s_ending);
  int code = start_and_await_interpreter(arguments.argv);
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
  s_session.router.Start(s_session.workDir);
  int code = exchange(BeginCommand{});
  return code == 0 ? 0 : fail(code);
}

int session_continue(const char* bytes, int length) {
  if (int state = conversion_state(); state != 0) return state;
  // Zero bytes would tell the interpreter nothing, and are never passed on; nothing is fed
  // once the document has ended early.
  if (bytes == nullptr || length <= 0 || s_session.finished) return 0;
  int code = s_session.router.Route(bytes, (size_t)length, &s_sink);
  return code == 0 ? 0 : fail(code);
}

int session_end() {
  if (int state = conversion_state(); state != 0) return state;
  s_session.ended = true;
  int code = s_session.finished ? 0 : s_session.router.Finish(&s_sink);
  if (code == 0 && !s_session.finished) code = s_sink.Flush();
  if (code == 0 && !s_session.finished) code = outcome(exchange(EndCommand{}));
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
    code = exchange(ExitCommand{clean ? 1u : 0u});
    // One that did not answer was ended already.
    let_worker_end(&s_session.worker, &s_ending);
  }
  release();
  return code;
}

}  // namespace gsdll
