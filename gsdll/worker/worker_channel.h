// The worker's side of its channel to the adapter: sending, and waiting for the answer to a
// request. The adapter is the worker's only reason to live: when it is gone, the worker ends
// at once.
#ifndef ORVENT_GSDLL_WORKER_CHANNEL_H
#define ORVENT_GSDLL_WORKER_CHANNEL_H

#include "gsdll/protocol.h"

namespace gsdll_worker {

// The channel from now on (a copy gets a channel of its own).
void use_channel(int fd);
int channel();

// Whether the interpreter's events (output, device, pages) are told; a template keeps them to
// itself while it starts, since no conversion is there to hear them.
void tell_events(bool tell);
bool telling_events();

// Runs `cleanup` whenever the worker ends by end_worker: a template and a --single worker
// remove their directories so (a copy's is its template's). Safe in a signal handler.
void at_end(void (*cleanup)());

[[noreturn]] void end_worker(int status);

// Sends a message; ends the worker when the adapter is gone.
template <typename T>
void send(const T& body, const void* data = nullptr, uint32_t dataLength = 0) {
  if (!gsdll::send_message(channel(), body, data, dataLength)) end_worker(1);
}
template <typename T>
void send_with(const T& body, int fd) {
  if (!gsdll::send_message_with(channel(), body, fd)) end_worker(1);
}

// The next message from the adapter; ends the worker when the adapter is gone, or when none
// came by the monotonic deadline. The message lives until the next call; a descriptor it
// carries is the caller's to take.
gsdll::Message& receive(int64_t deadline_ms = os::kNoDeadline);

// Sends `request` and waits for its reply, as the protocol pairs them, until the deadline;
// ends the worker when anything else comes, or nothing.
template <typename Request>
const gsdll::ReplyOf<Request>& request(const Request& body,
                                       const gsdll::Message** message = nullptr,
                                       int64_t deadline_ms = os::kNoDeadline) {
  send(body);
  const gsdll::Message& next = receive(deadline_ms);
  const gsdll::ReplyOf<Request>* reply = next.AsReplyTo<Request>();
  if (reply == nullptr) end_worker(1);
  if (message != nullptr) *message = &next;
  return *reply;
}

}  // namespace gsdll_worker

#endif
