#include "gsdll/session.h"

#include <string.h>

#include <algorithm>

#include <ghostscript/ierrors.h>

#include "gsdll/document_file.h"
#include "gsdll/faults.h"
#include "gsdll/limits.h"
#include "gsdll/private_dir.h"
#include "gsdll/worker_mode.h"
#include "gsdll/worker_temp_usage.h"

namespace gsdll {

namespace {

// The document, batched into pieces of this size, each in a slot of the feed memory: one
// message, and one answer, for each.
constexpr size_t kBatch = kMaxData;

}  // namespace

Session::Session()
    : fMessage(std::make_unique<Message>()), fInput(std::make_unique<char[]>(kMaxData)) {}

Session::~Session() { Release(); }

// What the document's temporary files take, where the adapter measures it: a worker with a
// tmpfs of its own is held to the cap by the kernel, and tells a command that failed at it.
// Otherwise the files in its directory count, and those it deleted but holds open, which no
// look at the directory finds.
uint64_t Session::TemporaryBytes() const {
  const Worker& worker = fRun.worker;
  if (worker.OwnTemporarySpace() || worker.WorkDir()[0] == '\0') return 0;
  return bytes_below(worker.WorkDir()) + unlinked_bytes_held_open(worker.Id(), worker.WorkDir());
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
      // A copy stays at the page, unanswered, and may be kept waiting for the next page of
      // its document (Exit); a --single worker goes in the background, with its directory,
      // while the host writes the picture.
      if (fRun.worker.IsCopy())
        fRun.atPage = true;
      else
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
  fRun.sent += fRun.batched;
  fRun.batched = 0;
  if (!send_message(fRun.worker.Channel(), batch)) {
    fRun.worker.End(EndHow::kKill);
    return GSDLL_FATAL;
  }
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

// What was batched of the add-on's first line goes with the PDF where nothing was sent yet:
// the interpreter gives up its rights, the PDF readable, before it runs either.
int Session::RunPdf(int document) {
  RunPdfCommand pdf{0, 0};
  if (fRun.sent == 0 && !fRun.answerDue && fRun.batched > 0) {
    pdf = {fRun.slot, (uint32_t)fRun.batched};
    fRun.sent += fRun.batched;
    fRun.batched = 0;
    fRun.slot = (fRun.slot + 1) % kFeedSlots;
  } else if (int code = Flush(); code != 0 || fRun.phase == Phase::kFinished) {
    return code;
  }
  fRun.closed = fRun.pdf = true;
  return Outcome(Exchange(pdf, document));
}

// A PDF the host hands as a file. A copy kept waiting at a page of the same file, unchanged
// since (its identity, size and change time), and fed the same first line, goes on; any other
// conversion gets the file in a fresh interpreter.
int Session::RunFile(int fd) {
  if (fRun.phase == Phase::kFailed) return fRun.failure;
  if (fRun.phase != Phase::kFeeding) return GSDLL_OUT_OF_ORDER;
  os::UniqueFd document = read_only_pdf(fd);
  if (!document.Valid()) return GSDLL_OUT_OF_ORDER;
  FileIdentity file = identity_of(document.Get());
  int code = 0;
  if (WaitingCopy* waiting = fRun.candidate.get()) {
    bool same = waiting->pdf && waiting->file.Valid() && waiting->file == file &&
                fRun.matched == waiting->fed.Size();
    if (!same || !GoOnWithWaiting()) code = GoOnAfresh(fRun.matched, nullptr, 0);
    if (code == 0 && fRun.resumed) return 0;
  }
  if (code == 0 && !fRun.router.TakeFile()) return GSDLL_OUT_OF_ORDER;
  fRun.file = file;
  if (code == 0) code = RunPdf(document.Get());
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

void Session::AbandonInChild() {
  fRun.worker.Forget();
  if (fRun.candidate) fRun.candidate->copy.Forget();
  fRun.lease.Forget();
  fDevice.Unmap();
  fRun = Run();
  fFeed = FeedMemory();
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

// A copy kept waiting at the page before the one asked for, shown to the add-on as a new
// interpreter is (its device, its page's size, a PDF's count), to be gone on with once the
// document proves to be the one it was fed.
bool Session::TakeWaitingCopy(char* const arguments[]) {
  std::unique_ptr<WaitingCopy> waiting;
  TemplateLease lease;
  if (!take_waiting_copy(arguments, fRun.request, &waiting, &lease)) return false;
  fRun.worker = std::move(waiting->copy);
  fRun.lease = std::move(lease);
  std::swap(fFeed, waiting->feed);
  fRun.pageMemory = std::move(waiting->pageMemory);
  fRun.pageSize = waiting->pageSize;
  fRun.phase = Phase::kStarted;
  if (waiting->deviceOpen) {
    fRun.deviceOpen = true;
    fRun.callback(GSDLL_DEVICE, fDevice.Handle(), 1);
  }
  if (fRun.pageMemory.Valid()) TellSize();
  if (waiting->documentPages >= 0) {
    fRun.documentPages = waiting->documentPages;
    fRun.callback(GSDLL_DOCUMENT_PAGES, nullptr, (unsigned long)waiting->documentPages);
  }
  fRun.candidate = std::move(waiting);
  return true;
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
  fRun.options = options;
  fRun.limitMs = (int64_t)(limit_value(kTimeLimit) * 1000);
  fRun.temporaryLimit = (uint64_t)(limit_value(kTemporaryLimit) * kMebibyte);
  fRun.deadlineMs = os::monotonic_ms() + fRun.limitMs;
  GhostscriptArguments arguments;
  build_ghostscript_arguments(options, &arguments);
  if (TakeWaitingCopy(arguments.argv)) return 0;
  int code = StartAndAwaitInterpreter(arguments.argv);
  if (code != 0) {
    // A worker whose start failed ends by itself.
    fRun.worker.End(EndHow::kLetGo);
    Release();
  }
  return code;
}

// The request, told to an interpreter that has not begun the document.
int Session::BeginDocument() {
  fRun.router.Start();
  const PageRequest& request = fRun.request;
  // Zeroed whole, so that no byte of its padding goes out uninitialised.
  BeginCommand begin{};
  begin.firstPage = request.firstPage;
  begin.lastPage = request.lastPage;
  begin.resolution = request.resolution;
  begin.pageWidth = request.pageWidth;
  begin.pageHeight = request.pageHeight;
  begin.fitWidth = request.fitWidth;
  begin.fitHeight = request.fitHeight;
  return Exchange(begin, fFeed.Descriptor());
}

// A copy kept waiting has begun the document long ago.
int Session::Begin() {
  if (fRun.phase != Phase::kStarted) return GSDLL_OUT_OF_ORDER;
  fRun.phase = Phase::kFeeding;
  fRun.deadlineMs = os::monotonic_ms() + fRun.limitMs;
  int code = fRun.candidate ? 0 : BeginDocument();
  return code == 0 ? 0 : Fail(code);
}

// The bytes for the interpreter, kept where a copy may be kept waiting after its page: routed,
// or, to a copy that went on from its page, fed on.
int Session::Take(const char* bytes, size_t length) {
  if (fRun.worker.IsCopy()) fRun.fed.Append(bytes, length);
  return fRun.resumed ? Feed(bytes, length) : fRun.router.Route(bytes, length, this);
}

// The waiting copy goes on from its page, with the feed where it left it; it was told to go on
// with the next page as it was kept waiting. False when it is gone.
bool Session::GoOnWithWaiting() {
  WaitingCopy& waiting = *fRun.candidate;
  if (fRun.worker.Ended()) return false;
  fRun.fed = std::move(waiting.fed);
  fRun.sent = fRun.fed.Size();
  fRun.slot = waiting.slot;
  fRun.closed = waiting.closed;
  fRun.endSent = waiting.endSent;
  fRun.pdf = waiting.pdf;
  fRun.file = waiting.file;
  fRun.lastPage = waiting.nextPage - 1;
  // One that waited untouched goes on to its next page now.
  if (!waiting.drawing &&
      !send_reply<PageReport>(fRun.worker.Channel(), PageTakenReply{waiting.nextPage, kGoOn}))
    return false;
  // The command it stopped in, at its page, is still to be answered.
  fRun.answerDue = true;
  fRun.resumed = true;
  fRun.candidate.reset();
  return true;
}

// A fresh interpreter for this conversion, in place of the copy kept waiting, which is ended.
int Session::StartFresh() {
  fRun.worker.End(EndHow::kKill);
  CloseDevice();
  fDevice.Unmap();
  fRun.pageMemory = os::SharedMemory();
  fRun.documentPages = -1;
  fFeed.Forget();
  fRun.lease.GiveBack();
  GhostscriptArguments arguments;
  build_ghostscript_arguments(fRun.options, &arguments);
  if (int code = StartAndAwaitInterpreter(arguments.argv); code != 0) return code;
  fRun.phase = Phase::kFeeding;
  return BeginDocument();
}

// The document is not the waiting copy's, or not as far as it was fed: the `known` bytes that
// matched it, then these, go to a fresh interpreter.
int Session::GoOnAfresh(size_t known, const char* bytes, size_t length) {
  std::unique_ptr<WaitingCopy> waiting = std::move(fRun.candidate);
  if (int code = StartFresh(); code != 0) return code;
  if (int code = Take(waiting->fed.Data(), known); code != 0) return code;
  return length > 0 ? Take(bytes, length) : 0;
}

// Compares the bytes with those the waiting copy was fed, and goes on with it once all of
// those came the same; a document fed whole must also end where it ended.
int Session::TakeAgainstWaiting(const char* bytes, size_t length) {
  const FedBytes& fed = fRun.candidate->fed;
  size_t known = fRun.matched;
  size_t compared = std::min(length, fed.Size() - known);
  if (memcmp(fed.Data() + known, bytes, compared) != 0) return GoOnAfresh(known, bytes, length);
  fRun.matched += compared;
  if (fRun.matched < fed.Size()) return 0;
  if (fRun.candidate->closed) return compared == length ? 0 : GoOnAfresh(known, bytes, length);
  if (!GoOnWithWaiting()) return GoOnAfresh(known, bytes, length);
  return length > compared ? Take(bytes + compared, length - compared) : 0;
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
  int code = fRun.candidate ? TakeAgainstWaiting(bytes, (size_t)length)
                            : Take(bytes, (size_t)length);
  return code == 0 ? 0 : Fail(code);
}

int Session::End() {
  switch (fRun.phase) {
    case Phase::kFeeding:
    case Phase::kFinished: break;
    case Phase::kFailed: return fRun.failure;
    default: return GSDLL_OUT_OF_ORDER;
  }
  int code = 0;
  // A waiting copy goes on where the whole of what it was fed came; a shorter document is
  // not the one it has.
  if (WaitingCopy* waiting = fRun.candidate.get()) {
    size_t known = fRun.matched;
    if (known < waiting->fed.Size() || !GoOnWithWaiting()) code = GoOnAfresh(known, nullptr, 0);
  }
  bool finished = fRun.phase == Phase::kFinished;
  if (code == 0 && !finished && !fRun.resumed) code = fRun.router.Finish(this);
  if (code == 0 && fRun.phase != Phase::kFinished) code = Flush();
  if (code == 0 && fRun.phase != Phase::kFinished && !fRun.endSent) {
    fRun.closed = fRun.endSent = true;
    code = Outcome(Exchange(EndCommand{}));
  }
  // A document need not show its page: the device is shown at its end in any case.
  ShowDevice();
  fRun.phase = Phase::kEnded;
  fRun.failure = code;
  return code;
}

// A copy that stopped at the page asked for, after a clean end, is kept waiting in its
// template for the next page of its document, with what the next conversion needs to go on
// with it. Only bytes kept whole can prove a document the same.
bool Session::KeepWaiting() {
  if (!fRun.atPage || !fRun.worker.IsCopy() || fRun.phase != Phase::kEnded ||
      fRun.failure != 0 || !fRun.fed.Whole() || fRun.candidate)
    return false;
  auto waiting = std::make_unique<WaitingCopy>();
  bool pdf = fRun.pdf;
  // A PostScript document's bytes batched but not sent were never read.
  if (!pdf) fRun.fed.Truncate(fRun.sent);
  waiting->copy = std::move(fRun.worker);
  waiting->feed = std::move(fFeed);
  fFeed = FeedMemory();
  waiting->pageMemory = std::move(fRun.pageMemory);
  waiting->pageSize = fRun.pageSize;
  waiting->deviceOpen = fRun.deviceOpen;
  waiting->request = fRun.request;
  waiting->nextPage = fRun.lastPage + 1;
  waiting->documentPages = pdf ? fRun.documentPages : -1;
  waiting->fed = std::move(fRun.fed);
  waiting->closed = fRun.closed;
  waiting->endSent = fRun.endSent;
  waiting->slot = fRun.slot;
  waiting->pdf = pdf;
  waiting->file = fRun.file;
  waiting->until = os::monotonic_ms() + kWaitingCopyMs;
  // A conversion of a later page is a host paging forward: the copy draws the next page while
  // the host writes this one. After a first page it waits untouched, costing no work, for a
  // next page that a host converting many documents never asks for. Only a conversion that
  // proves to be of the same document gets it.
  waiting->drawing = fRun.request.firstPage > 1;
  PageTakenReply kept{waiting->nextPage, waiting->drawing ? kDrawAhead : kStayAtPage};
  if (!send_reply<PageReport>(waiting->copy.Channel(), kept)) return false;
  fRun.lease.GiveBackWaiting(std::move(waiting));
  return true;
}

int Session::Exit() {
  if (Idle()) return GSDLL_OUT_OF_ORDER;
  if (KeepWaiting()) {
    Release();
    return 0;
  }
  // A copy stopped at its page hears nothing more, nor does a waiting copy that was not gone
  // on with: either is ended.
  if (fRun.atPage || fRun.candidate) fRun.worker.End(EndHow::kKill);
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
