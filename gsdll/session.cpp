#include "gsdll/session.h"

#include <string.h>

#include <ghostscript/ierrors.h>

#include "gsdll/document_file.h"
#include "gsdll/faults.h"
#include "gsdll/limits.h"
#include "gsdll/private_dir.h"
#include "gsdll/worker_mode.h"

namespace gsdll {

namespace {

// The document, batched into pieces of this size, each in a slot of the feed memory: one
// message, and one answer, for each.
constexpr size_t kBatch = kMaxData;

}  // namespace

Session::Session()
    : fMessage(std::make_unique<Message>()), fInput(std::make_unique<char[]>(kMaxData)) {}

Session::~Session() { Release(); }

// What the document's temporary files take.
uint64_t Session::TemporaryBytes() const {
  if (fRun.worker.WorkDir()[0] == '\0') return 0;
  return bytes_below(fRun.worker.WorkDir());
}

// Whether the document passed the limit by the end of a command: it wrote more than it may,
// or its last write was stopped at the limit and failed the command.
bool Session::PassedTemporaryLimit(int code) const {
  uint64_t bytes = TemporaryBytes();
  if (bytes > fRun.temporaryLimit) return true;
  return code != 0 && code != gs_error_Quit && bytes == fRun.temporaryLimit;
}

// Waits for the answer to what was sent, the device locked meanwhile since the interpreter
// may be writing the page. A worker that does not answer in time, or passes a limit, is
// ended; one whose last wanted page is in is ended by the wait.
int Session::Await() {
  fDevice.Lock();
  int code = GSDLL_FATAL;
  Answer answer = AwaitAnswer(&code);
  fDevice.Unlock();
  switch (answer) {
    case Answer::kDone:
      // An error that follows a write the file-size limit stopped is that limit's.
      if (PassedTemporaryLimit(code)) return GSDLL_TEMPORARY_LIMIT;
      return code;
    case Answer::kLastPage: {
      // Measured before the copy goes: its template may clear the directory once it has.
      bool overLimit = PassedTemporaryLimit(0);
      // A --single worker goes in the background, with its directory, while the host writes
      // the picture; a copy is its template's to collect.
      fRun.worker.End(EndHow::kLastPage);
      fRun.phase = Phase::kFinished;
      // The page taken was drawn on the device's earlier page, not on the one refused.
      if (fRun.pageRefused) return GSDLL_PICTURE_LIMIT;
      return overLimit ? GSDLL_TEMPORARY_LIMIT : 0;
    }
    case Answer::kTimedOut:
      fRun.worker.End(EndHow::kKill);
      return GSDLL_TIMED_OUT;
    case Answer::kOverLimit:
      fRun.worker.End(EndHow::kKill);
      return GSDLL_TEMPORARY_LIMIT;
    case Answer::kBroken:
      break;
  }
  fRun.worker.End(EndHow::kKill);
  return GSDLL_FATAL;
}

template <typename Command>
int Session::Exchange(const Command& command, int descriptor) {
  static_assert(std::is_same_v<ReplyOf<Command>, DoneReport>, "an interpreter's command");
  if (!fRun.worker.Running()) return GSDLL_FATAL;
  bool sent;
  if constexpr (MessageTraits<Command>::kCarries != Carries::kNothing)
    sent = send_message_with(fRun.worker.Channel(), command, descriptor);
  else
    sent = send_message(fRun.worker.Channel(), command);
  if (!sent) {
    fRun.worker.End(EndHow::kKill);
    return GSDLL_FATAL;
  }
  return Await();
}

// A document that quits has ended: what follows it is not read, as the interpreter would not.
int Session::Outcome(int code) {
  if (code != gs_error_Quit) return code;
  fRun.phase = Phase::kFinished;
  return 0;
}

// The answer to the batch sent last, if one is due.
int Session::CollectBatch() {
  if (!fRun.answerDue) return 0;
  fRun.answerDue = false;
  return Outcome(Await());
}

// Sends what is batched without waiting for its answer: the interpreter reads the next batch
// while the add-on reads the document on. The answer to the batch before is collected first,
// which frees the slot that is filled next. The slot just filled is named; the one after it is
// filled next.
int Session::SendBatch() {
  if (fRun.batched == 0) return 0;
  if (int code = CollectBatch(); code != 0 || fRun.phase == Phase::kFinished) return code;
  if (!fRun.worker.Running()) return GSDLL_FATAL;
  ContinueCommand batch{fRun.slot, (uint32_t)fRun.batched};
  fRun.batched = 0;
  int memory = fRun.feedMemorySent ? -1 : fFeed.Descriptor();
  if (!send_message_with(fRun.worker.Channel(), batch, memory)) {
    fRun.worker.End(EndHow::kKill);
    return GSDLL_FATAL;
  }
  fRun.feedMemorySent = true;
  fRun.slot = (fRun.slot + 1) % kFeedSlots;
  fRun.answerDue = true;
  return 0;
}

int Session::Feed(const char* bytes, size_t length) {
  while (length > 0 && fRun.phase != Phase::kFinished) {
    size_t room = kBatch - fRun.batched;
    size_t taken = length < room ? length : room;
    memcpy(fFeed.Slot(fRun.slot) + fRun.batched, bytes, taken);
    fRun.batched += taken;
    fFeed.Used(fRun.slot, fRun.batched);
    bytes += taken;
    length -= taken;
    if (fRun.batched == kBatch)
      if (int code = SendBatch(); code != 0) return code;
  }
  return 0;
}

// Everything batched is sent and answered.
int Session::Flush() {
  if (int code = SendBatch(); code != 0 || fRun.phase == Phase::kFinished) return code;
  return CollectBatch();
}

int Session::RunPdf(int document) {
  if (int code = Flush(); code != 0 || fRun.phase == Phase::kFinished) return code;
  return Outcome(Exchange(RunPdfCommand{}, document));
}

int Session::RunFile(int fd) {
  if (fRun.phase == Phase::kFailed) return fRun.failure;
  if (fRun.phase != Phase::kFeeding) return GSDLL_OUT_OF_ORDER;
  os::UniqueFd document = read_only_pdf(fd);
  if (!document.Valid() || !fRun.router.TakeFile()) return GSDLL_OUT_OF_ORDER;
  int code = RunPdf(document.Get());
  return code == 0 ? 0 : Fail(code);
}

// The add-on keeps what was drawn when it is told to show the device.
void Session::ShowDevice() { fRun.callback(GSDLL_SYNC, fDevice.Handle(), 0); }

int Session::Fail(int code) {
  fRun.phase = Phase::kFailed;
  fRun.failure = code;
  ShowDevice();
  return code;
}

void Session::Release() {
  fRun.worker.End(EndHow::kKill);
  // A worker that was stopped, or that ended quickly, did not say that its device closed.
  if (fRun.callback != nullptr) CloseDevice();
  fDevice.Unmap();
  fFeed.Forget();
  fRun = Run();
}

// The interpreter for this conversion: a copy of a template, or a --single worker where no
// template can serve. 0, or the code of the interpreter's start.
int Session::StartInterpreter(char* const arguments[]) {
  ForkedCopy forked;
  if (fork_copy(arguments, fRun.deadlineMs, &forked)) {
    fRun.worker = std::move(forked.copy);
    fRun.lease = std::move(forked.lease);
    return 0;
  }
  if (forked.code != 0) return forked.code;
  return Worker::Start(kSingleMode, arguments, &fRun.worker) ? 0 : GSDLL_NO_RESOURCES;
}

// Starts the interpreter and waits until it says it has started. A copy lost before that (a
// spare that died as it was handed out) is no fault of any document: its template is asked
// once more.
int Session::StartAndAwaitInterpreter(char* const arguments[]) {
  for (int attempt = 0;; attempt++) {
    if (int code = StartInterpreter(arguments); code != 0) return code;
    bool copy = fRun.worker.IsCopy();
    fRun.phase = Phase::kStarted;
    int code = Await();
    if (code != GSDLL_FATAL || !copy || attempt > 0) return code;
    CloseDevice();
    fDevice.Unmap();
    fRun.lease.GiveBack();
  }
}

int Session::Init(GSDLL_CALLBACK callback, int argc, char* argv[]) {
  DeviceOptions options;
  PageRequest request;
  if (!Idle() || callback == nullptr || !device_options_from(argc, argv, &options) ||
      !page_request_from(argc, argv, &request))
    return GSDLL_OUT_OF_ORDER;
  if (!fFeed.Ready()) return GSDLL_NO_RESOURCES;
  fRun.callback = callback;
  fRun.request = request;
  fRun.limitMs = (int64_t)(limit_value(kTimeLimit) * 1000);
  fRun.temporaryLimit = (uint64_t)(limit_value(kTemporaryLimit) * kMebibyte);
  fRun.deadlineMs = os::monotonic_ms() + fRun.limitMs;
  GhostscriptArguments arguments;
  build_ghostscript_arguments(options, &arguments);
  int code = StartAndAwaitInterpreter(arguments.argv);
  if (code != 0) {
    // A worker whose start failed ends by itself.
    fRun.worker.End(EndHow::kLetGo);
    Release();
  }
  return code;
}

int Session::Begin() {
  if (fRun.phase != Phase::kStarted) return GSDLL_OUT_OF_ORDER;
  fRun.phase = Phase::kFeeding;
  fRun.deadlineMs = os::monotonic_ms() + fRun.limitMs;
  fRun.router.Start();
  const PageRequest& request = fRun.request;
  int code = Exchange(BeginCommand{request.firstPage, request.lastPage, request.resolution,
                                   request.pageWidth, request.pageHeight, request.fitWidth,
                                   request.fitHeight});
  return code == 0 ? 0 : Fail(code);
}

int Session::Continue(const char* bytes, int length) {
  switch (fRun.phase) {
    case Phase::kFeeding: break;
    // Nothing is fed once the document has ended early.
    case Phase::kFinished: return 0;
    case Phase::kFailed: return fRun.failure;
    default: return GSDLL_OUT_OF_ORDER;
  }
  // Zero bytes would tell the interpreter nothing, and are never passed on.
  if (bytes == nullptr || length <= 0) return 0;
  int code = fRun.router.Route(bytes, (size_t)length, this);
  return code == 0 ? 0 : Fail(code);
}

int Session::End() {
  switch (fRun.phase) {
    case Phase::kFeeding:
    case Phase::kFinished: break;
    case Phase::kFailed: return fRun.failure;
    default: return GSDLL_OUT_OF_ORDER;
  }
  bool finished = fRun.phase == Phase::kFinished;
  int code = finished ? 0 : fRun.router.Finish(this);
  if (code == 0 && fRun.phase != Phase::kFinished) code = Flush();
  if (code == 0 && fRun.phase != Phase::kFinished) code = Outcome(Exchange(EndCommand{}));
  // A document need not show its page: the device is shown at its end in any case.
  ShowDevice();
  fRun.phase = Phase::kEnded;
  fRun.failure = code;
  return code;
}

int Session::Exit() {
  if (Idle()) return GSDLL_OUT_OF_ORDER;
  int code = 0;
  if (fRun.worker.Running()) {
    fRun.deadlineMs = os::monotonic_ms() + fRun.limitMs;
    bool clean = fRun.phase == Phase::kStarted ||
                 (fRun.phase == Phase::kEnded && fRun.failure == 0);
    code = Exchange(ExitCommand{clean ? 1u : 0u});
    // One that did not answer was ended already.
    fRun.worker.End(EndHow::kLetGo);
  }
  Release();
  return code;
}

}  // namespace gsdll
