#include "gsdll/worker_events.h"

#include <string.h>
#include <unistd.h>

#include "gsdll/device_buffer.h"
#include "gsdll/protocol.h"

namespace gsdll {

namespace {

// How often the watch is asked while an answer is awaited.
constexpr int64_t kWatchEveryMs = 100;

// The message being handled, and the callback's input; one instance at a time, so one each.
Message s_message;
char s_input[kMaxData];
// Whether the worker said its device is open, and whether it refused a page too large.
bool s_deviceOpen = false;
bool s_pageRefused = false;

enum class Handled { kGoOn, kLastPage, kBroken };

Handled pass_input(int socket, GSDLL_CALLBACK callback, const StdinRequest& request) {
  int32_t wanted = request.wanted;
  if (wanted <= 0) return Handled::kBroken;
  if ((uint32_t)wanted > kMaxData) wanted = (int32_t)kMaxData;
  int count = callback(GSDLL_STDIN, s_input, (unsigned long)wanted);
  if (count > wanted) count = wanted;
  if (count < -1) count = -1;
  bool sent = send_message(socket, StdinReply{count}, s_input, count > 0 ? (uint32_t)count : 0);
  return sent ? Handled::kGoOn : Handled::kBroken;
}

// The device's opening, closing and size need no answer: the interpreter goes on while the
// add-on hears of them, in the order they came, and the page memory stays readable through
// the descriptor that came with its size.
void pass_device(GSDLL_CALLBACK callback, const DeviceReport& report) {
  bool opened = report.open != 0;
  s_deviceOpen = opened;
  if (!opened) unmap_device_pixels();
  callback(GSDLL_DEVICE, device_handle(), opened ? 1 : 0);
}

void pass_size(GSDLL_CALLBACK callback, Message* message, const SizeReport& size) {
  bool mapped = map_device_pixels(message->fd, size);
  // A size the device cannot be read at is not told: the add-on would take it for the page.
  if (mapped)
    callback(GSDLL_SIZE, device_handle(),
             (unsigned long)(uint32_t)size.width | ((unsigned long)(uint32_t)size.height << 16));
}

// A page the callback takes as the last it wants is not answered: the rest is not run.
Handled pass_page(int socket, GSDLL_CALLBACK callback) {
  if (callback(GSDLL_PAGE, device_handle(), 0) != 0) return Handled::kLastPage;
  return send_message(socket, PageTakenReply{}) ? Handled::kGoOn : Handled::kBroken;
}

Handled handle_event(int socket, GSDLL_CALLBACK callback, Message* message) {
  if (message->As<OutputReport>() != nullptr) {
    if (message->DataLength() > 0)
      callback(GSDLL_STDOUT, message->data, message->DataLength());
    return Handled::kGoOn;
  }
  if (const StdinRequest* request = message->As<StdinRequest>())
    return pass_input(socket, callback, *request);
  if (const DeviceReport* report = message->As<DeviceReport>()) {
    pass_device(callback, *report);
    return Handled::kGoOn;
  }
  if (const SizeReport* size = message->As<SizeReport>()) {
    pass_size(callback, message, *size);
    return Handled::kGoOn;
  }
  if (message->As<PageReport>() != nullptr) return pass_page(socket, callback);
  if (const PageRefusedReport* refused = message->As<PageRefusedReport>()) {
    s_pageRefused = true;
    static_assert(sizeof(unsigned long) >= 8, "the count holds two 32-bit sides");
    unsigned long sides = (unsigned long)(uint32_t)refused->width |
                          (unsigned long)(uint32_t)refused->height << 32;
    callback(GSDLL_PAGE_REFUSED, nullptr, sides);
    return Handled::kGoOn;
  }
  if (const PagesReport* pages = message->As<PagesReport>()) {
    callback(GSDLL_DOCUMENT_PAGES, nullptr, pages->pages > 0 ? (unsigned long)pages->pages : 0);
    return Handled::kGoOn;
  }
  return Handled::kBroken;
}

}  // namespace

bool take_page_refusal() {
  bool refused = s_pageRefused;
  s_pageRefused = false;
  return refused;
}

void close_device(GSDLL_CALLBACK callback) {
  if (!s_deviceOpen) return;
  s_deviceOpen = false;
  callback(GSDLL_DEVICE, device_handle(), 0);
}

Answer await_answer(int socket, int64_t deadline_ms, GSDLL_CALLBACK callback, Watch watch,
                    int* code) {
  // The watch reads the file system: asked on every message, a document that talks a lot
  // would spend its time there.
  int64_t watched_at = -kWatchEveryMs;
  for (;;) {
    int64_t now = monotonic_ms();
    if (now >= deadline_ms) return Answer::kTimedOut;
    if (watch != nullptr && now - watched_at >= kWatchEveryMs) {
      if (!watch()) return Answer::kOverLimit;
      watched_at = now;
    }
    int64_t until = watch != nullptr && watched_at + kWatchEveryMs < deadline_ms
                        ? watched_at + kWatchEveryMs
                        : deadline_ms;
    // A message once begun is read whole, so the watch is asked only between messages.
    int ready = wait_readable(socket, until);
    if (ready < 0) continue;
    int received = ready > 0 ? receive_message(socket, &s_message, deadline_ms) : 0;
    if (received < 0) return Answer::kTimedOut;
    if (received == 0) return Answer::kBroken;
    Handled handled = Handled::kGoOn;
    const DoneReport* done = s_message.As<DoneReport>();
    if (done != nullptr)
      *code = done->code;
    else
      handled = handle_event(socket, callback, &s_message);
    if (s_message.fd >= 0) close(s_message.fd);
    s_message.fd = -1;
    if (handled == Handled::kBroken) return Answer::kBroken;
    if (handled == Handled::kLastPage) return Answer::kLastPage;
    if (done != nullptr) return Answer::kDone;
  }
}

}  // namespace gsdll
