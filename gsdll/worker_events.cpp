#include "gsdll/worker_events.h"

#include <string.h>
#include <unistd.h>

#include "gsdll/device_buffer.h"
#include "gsdll/protocol.h"

namespace gsdll {

namespace {

// The message being handled, and the callback's input; one instance at a time, so one each.
Message s_message;
char s_input[kMaxPayload];
// Whether the worker said its device is open.
bool s_deviceOpen = false;

bool pass_output(GSDLL_CALLBACK callback, Message* message) {
  if (message->header.length > 0)
    callback(GSDLL_STDOUT, message->payload, message->header.length);
  return true;
}

bool pass_input(int socket, GSDLL_CALLBACK callback, const Message& message) {
  int32_t wanted = message.header.a;
  if (wanted <= 0) return false;
  if ((uint32_t)wanted > kMaxPayload) wanted = (int32_t)kMaxPayload;
  int count = callback(GSDLL_STDIN, s_input, (unsigned long)wanted);
  if (count > wanted) count = wanted;
  if (count < -1) count = -1;
  return send_message(socket, kStdinData, count, s_input, count > 0 ? (uint32_t)count : 0);
}

// The device's opening, closing and size need no answer: the interpreter goes on while the
// system hears of them, in the order they came, and the page memory stays readable through
// the descriptor that came with its size.
void pass_device(GSDLL_CALLBACK callback, const Message& message) {
  bool opened = message.header.a != 0;
  s_deviceOpen = opened;
  if (!opened) unmap_device_pixels();
  callback(GSDLL_DEVICE, device_handle(), opened ? 1 : 0);
}

void pass_size(GSDLL_CALLBACK callback, Message* message) {
  SizePayload where{};
  bool described = message->header.length == sizeof(where);
  if (described) memcpy(&where, message->payload, sizeof(where));
  int32_t width = message->header.a;
  int32_t height = message->header.b;
  bool mapped = described && map_device_pixels(message->fd, where, width, height,
                                               message->header.c, (uint32_t)message->header.d);
  if (message->fd >= 0) {
    close(message->fd);
    message->fd = -1;
  }
  // A size the device cannot be read at is not told: the system would take it for the page.
  if (mapped)
    callback(GSDLL_SIZE, device_handle(),
             (unsigned long)(uint32_t)width | ((unsigned long)(uint32_t)height << 16));
}

bool pass_page(int socket, GSDLL_CALLBACK callback) {
  callback(GSDLL_PAGE, device_handle(), 0);
  return send_message(socket, kAck, 0, nullptr, 0);
}

bool handle_event(int socket, GSDLL_CALLBACK callback, Message* message) {
  switch (message->header.type) {
    case kStdout:
      return pass_output(callback, message);
    case kStdin:
      return pass_input(socket, callback, *message);
    case kDevice:
      pass_device(callback, *message);
      return true;
    case kSize:
      pass_size(callback, message);
      return true;
    case kPage:
      return pass_page(socket, callback);
    default:
      return false;
  }
}

}  // namespace

void close_device(GSDLL_CALLBACK callback) {
  if (!s_deviceOpen) return;
  s_deviceOpen = false;
  callback(GSDLL_DEVICE, device_handle(), 0);
}

Answer await_answer(int socket, int64_t deadline_ms, GSDLL_CALLBACK callback, int* code) {
  for (;;) {
    if (monotonic_ms() >= deadline_ms) return Answer::kTimedOut;
    int received = receive_message(socket, &s_message, deadline_ms);
    if (received < 0) return Answer::kTimedOut;
    if (received == 0) return Answer::kBroken;
    bool handled = true;
    if (s_message.header.type == kDone)
      *code = s_message.header.a;
    else
      handled = handle_event(socket, callback, &s_message);
    if (s_message.fd >= 0) close(s_message.fd);
    s_message.fd = -1;
    if (!handled) return Answer::kBroken;
    if (s_message.header.type == kDone) return Answer::kDone;
  }
}

}  // namespace gsdll
