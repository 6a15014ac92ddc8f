#include "gsdll/worker/worker_channel.h"

#include <unistd.h>

namespace gsdll_worker {

namespace {

gsdll::Message s_message;

}  // namespace

void end_worker(int status) { _exit(status); }

void send(uint32_t type, int32_t a, const void* payload, uint32_t length, int fd, int32_t b,
          int32_t c, int32_t d) {
  if (!gsdll::send_message(kChannel, type, a, payload, length, fd, b, c, d)) end_worker(1);
}

const gsdll::Message& receive(uint32_t type) {
  if (gsdll::receive_message(kChannel, &s_message, -1) != 1) end_worker(1);
  // Nothing the adapter sends carries a descriptor.
  if (s_message.fd >= 0) {
    close(s_message.fd);
    s_message.fd = -1;
  }
  if (type != 0 && s_message.header.type != type) end_worker(1);
  return s_message;
}

}  // namespace gsdll_worker
