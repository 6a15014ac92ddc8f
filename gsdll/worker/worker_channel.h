// The worker's side of its channel to the adapter: sending, and waiting for the answer to a
// request. The adapter is the worker's only reason to live: when it is gone, the worker ends
// at once.
#ifndef ORVENT_GSDLL_WORKER_CHANNEL_H
#define ORVENT_GSDLL_WORKER_CHANNEL_H

#include "gsdll/protocol.h"

namespace gsdll_worker {

// The descriptor the adapter hands a worker it starts.
constexpr int kStartChannel = 3;

// The channel from now on (a copy gets a channel of its own).
void use_channel(int fd);
int channel();

// Whether the interpreter's events (output, device, pages) are told; a template keeps them to
// itself while it starts, since no conversion is there to hear them.
void tell_events(bool tell);
bool telling_events();

// Runs `cleanup` whenever the worker ends by end_worker: a template and a worker of its own
// remove their directories so (a copy's is its template's). Safe in a signal handler.
void at_end(void (*cleanup)());

[[noreturn]] void end_worker(int status);

// Sends a message; ends the worker when the adapter is gone.
template <typename T>
void send(const T& body, const void* data = nullptr, uint32_t dataLength = 0, int fd = -1) {
  if (!gsdll::send_message(channel(), body, data, dataLength, fd)) end_worker(1);
}

// The next message from the adapter; ends the worker when the adapter is gone. The message
// lives until the next call; a descriptor it carries (only the feed memory does) is the
// caller's.
gsdll::Message& receive();

// The next message, which must be a T; ends the worker otherwise.
template <typename T>
const T& receive(const gsdll::Message** message = nullptr) {
  const gsdll::Message& next = receive();
  const T* body = next.As<T>();
  if (body == nullptr) end_worker(1);
  if (message != nullptr) *message = &next;
  return *body;
}

}  // namespace gsdll_worker

#endif
