#include "gsdll/worker/worker_channel.h"

#include <unistd.h>

#include "gsdll/worker_mode.h"

namespace gsdll_worker {

namespace {

// The worker's one channel, and what is known of it: a process serves one conversion.
struct Channel {
  gsdll::Message message;
  int fd = gsdll::kWorkerChannel;
  bool telling = true;
  void (*cleanup)() = nullptr;
};

Channel s_channel;

}  // namespace

void use_channel(int fd) { s_channel.fd = fd; }
int channel() { return s_channel.fd; }

void tell_events(bool tell) { s_channel.telling = tell; }
bool telling_events() { return s_channel.telling; }

void at_end(void (*cleanup)()) { s_channel.cleanup = cleanup; }

void end_worker(int status) {
  if (s_channel.cleanup != nullptr) s_channel.cleanup();
  _exit(status);
}

gsdll::Message& receive() {
  if (gsdll::receive_message(s_channel.fd, &s_channel.message, os::kNoDeadline) !=
      gsdll::Received::kMessage)
    end_worker(1);
  return s_channel.message;
}

}  // namespace gsdll_worker
