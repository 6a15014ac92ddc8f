// The worker's side of the socket to the adapter (descriptor 3): sending, and waiting for the
// answer to a request. The adapter is the worker's only reason to live: when it is gone, the
// worker ends at once.
#ifndef ORVENT_GSDLL_WORKER_CHANNEL_H
#define ORVENT_GSDLL_WORKER_CHANNEL_H

#include "gsdll/protocol.h"

namespace gsdll_worker {

constexpr int kChannel = 3;

// Sends a message; ends the worker when the adapter is gone.
void send(uint32_t type, int32_t a, const void* payload = nullptr, uint32_t length = 0,
          int fd = -1, int32_t b = 0, int32_t c = 0, int32_t d = 0);

// The next message from the adapter, which must be of `type` (any type when 0); ends the
// worker otherwise. The message lives until the next call.
const gsdll::Message& receive(uint32_t type);

[[noreturn]] void end_worker(int status);

}  // namespace gsdll_worker

#endif
