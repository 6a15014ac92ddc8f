#include "gsdll/worker/worker_channel.h"

#include <unistd.h>

namespace gsdll_worker {

namespace {

gsdll::Message s_message;
int s_channel = kStartChannel;
bool s_telling = true;
void (*s_cleanup)() = nullptr;

}  // namespace

void use_channel(int fd) { s_channel = fd; }
int channel() { return s_channel; }

void tell_events(bool tell) { s_telling = tell; }
bool telling_events() { return s_telling; }

void at_end(void (*cleanup)()) { s_cleanup = cleanup; }

void end_worker(int status) {
  if (s_cleanup != nullptr) s_cleanup();
  _exit(status);
}

gsdll::Message& receive() {
  if (gsdll::receive_message(s_channel, &s_message, -1) != 1) end_worker(1);
  // Nothing the adapter sends carries a descriptor but the feed memory.
  if (s_message.fd >= 0 && s_message.header.type != gsdll::MessageType::kContinue) {
    close(s_message.fd);
    s_message.fd = -1;
  }
  return s_message;
}

}  // namespace gsdll_worker
