// What an interpreter tells while it carries out a command, handed on to the add-on's
// callback: interpreter output and input, the device opening and closing, its size, finished
// pages, a PDF's page count, a page refused as too large.
#include <string.h>
#include <unistd.h>

#include "gsdll/faults.h"
#include "gsdll/session.h"

namespace gsdll {

namespace {

// How often the temporary files are measured while an answer is awaited: they are read from
// the file system, and measured on every message a document that talks a lot would spend its
// time there.
constexpr int64_t kWatchEveryMs = 100;

}  // namespace

Session::Handled Session::PassInput(const StdinRequest& request) {
  int32_t wanted = request.wanted;
  if (wanted <= 0) return Handled::kBroken;
  if ((uint32_t)wanted > kMaxData) wanted = (int32_t)kMaxData;
  int count = fRun.callback(GSDLL_STDIN, fInput.get(), (unsigned long)wanted);
  if (count > wanted) count = wanted;
  if (count < -1) count = -1;
  bool sent = send_reply<StdinRequest>(fRun.worker.Channel(), StdinReply{count}, fInput.get(),
                                       count > 0 ? (uint32_t)count : 0);
  return sent ? Handled::kGoOn : Handled::kBroken;
}

// The device's opening, closing and size need no answer: the interpreter goes on while the
// add-on hears of them, in the order they came, and the page memory stays readable through
// the descriptor that came with its size.
void Session::PassDevice(const DeviceReport& report) {
  bool opened = report.open != 0;
  fRun.deviceOpen = opened;
  if (!opened) fDevice.Unmap();
  fRun.callback(GSDLL_DEVICE, fDevice.Handle(), opened ? 1 : 0);
}

// The memory is kept with its size, for a copy kept waiting at its page to be shown again.
void Session::PassSize(const SizeReport& size) {
  fRun.pageMemory = os::SharedMemory::Received(std::move(fMessage->descriptor));
  fRun.pageSize = size;
  TellSize();
}

// A size the device cannot be read at is not told: the add-on would take it for the page.
void Session::TellSize() {
  const SizeReport& size = fRun.pageSize;
  if (!fDevice.Map(fRun.pageMemory, size)) return;
  fRun.pageRefused = false;
  fRun.callback(GSDLL_SIZE, fDevice.Handle(),
                (unsigned long)(uint32_t)size.width | ((unsigned long)(uint32_t)size.height << 16));
}

// A page the callback takes as the last it wants is not answered: the rest is not run. The
// callback hears the page's number in the document.
Session::Handled Session::PassPage(const PageReport& report) {
  fRun.lastPage = report.page;
  unsigned long number = report.page > 0 ? (unsigned long)report.page : 0;
  if (fRun.callback(GSDLL_PAGE, fDevice.Handle(), number) != 0) return Handled::kLastPage;
  bool sent =
      send_reply<PageReport>(fRun.worker.Channel(), PageTakenReply{fRun.request.lastPage, kGoOn});
  return sent ? Handled::kGoOn : Handled::kBroken;
}

void Session::PassRefusal(const PageRefusedReport& refused) {
  fRun.pageRefused = true;
  static_assert(sizeof(unsigned long) >= 8, "the count holds two 32-bit sides");
  unsigned long sides = (unsigned long)(uint32_t)refused.width |
                        (unsigned long)(uint32_t)refused.height << 32;
  fRun.callback(GSDLL_PAGE_REFUSED, nullptr, sides);
}

Session::Handled Session::HandleEvent() {
  return dispatch(
      *fMessage,
      Handle{
          [this](const OutputReport&, Message& message) {
            if (message.DataLength() > 0)
              fRun.callback(GSDLL_STDOUT, message.data, message.DataLength());
            return Handled::kGoOn;
          },
          [this](const StdinRequest& request, Message&) { return PassInput(request); },
          [this](const DeviceReport& report, Message&) {
            PassDevice(report);
            return Handled::kGoOn;
          },
          [this](const SizeReport& size, Message&) {
            PassSize(size);
            return Handled::kGoOn;
          },
          [this](const PageReport& report, Message&) { return PassPage(report); },
          [this](const PageRefusedReport& refused, Message&) {
            PassRefusal(refused);
            return Handled::kGoOn;
          },
          [this](const SandboxReport& sandbox, Message&) {
            fRun.worker.SetSandbox(sandbox);
            return Handled::kGoOn;
          },
          [this](const PagesReport& pages, Message&) {
            fRun.documentPages = pages.pages > 0 ? pages.pages : 0;
            fRun.callback(GSDLL_DOCUMENT_PAGES, nullptr, (unsigned long)fRun.documentPages);
            return Handled::kGoOn;
          },
      },
      Handled::kBroken);
}

void Session::CloseDevice() {
  if (!fRun.deviceOpen) return;
  fRun.deviceOpen = false;
  fRun.callback(GSDLL_DEVICE, fDevice.Handle(), 0);
}

Session::Answer Session::AwaitAnswer(int* code) {
  int socket = fRun.worker.Channel();
  int64_t deadline = fRun.deadlineMs;
  int64_t watchedAt = -kWatchEveryMs;
  for (;;) {
    int64_t now = os::monotonic_ms();
    if (now >= deadline) return Answer::kTimedOut;
    // The document may go on writing temporary files only within its limit.
    if (now - watchedAt >= kWatchEveryMs) {
      if (TemporaryBytes() > fRun.temporaryLimit) return Answer::kOverLimit;
      watchedAt = now;
    }
    int64_t until = watchedAt + kWatchEveryMs < deadline ? watchedAt + kWatchEveryMs : deadline;
    // A message once begun is read whole, so the watch is asked only between messages.
    Received ready = wait_readable(socket, until);
    if (ready == Received::kTimedOut) continue;
    Received received =
        ready == Received::kMessage ? receive_message(socket, fMessage.get(), deadline) : ready;
    if (received == Received::kTimedOut) return Answer::kTimedOut;
    if (received == Received::kBroken) return Answer::kBroken;
    if (const DoneReport* done = fMessage->As<DoneReport>()) {
      *code = code_of(*done);
      return Answer::kDone;
    }
    Handled handled = HandleEvent();
    fMessage->descriptor.Reset();
    if (handled == Handled::kBroken) return Answer::kBroken;
    if (handled == Handled::kLastPage) return Answer::kLastPage;
  }
}

}  // namespace gsdll
