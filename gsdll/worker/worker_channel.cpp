#include "gsdll/worker/worker_channel.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>

#include "gsdll/limits.h"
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

void end_on_cpu_limit(int) { end_worker(1); }

// A copy told to draw ahead works for no conversion, and so for no conversion's time limit: it
// is held to one in CPU time, past which SIGXCPU ends it, until the adapter's next message.
// Meanwhile it is named as a copy that waits.
void hold_to_time_limit(bool held) {
  static bool holding = false;
  if (!held && !holding) return;
  struct rlimit limit;
  if (getrlimit(RLIMIT_CPU, &limit) != 0) return;
  if (held) {
    struct rusage used;
    if (getrusage(RUSAGE_SELF, &used) != 0) return;
    double seconds = (double)used.ru_utime.tv_sec + (double)used.ru_stime.tv_sec + 1 +
                     gsdll::limit_value(gsdll::kTimeLimit);
    signal(SIGXCPU, end_on_cpu_limit);
    limit.rlim_cur = (rlim_t)std::ceil(seconds);
  } else {
    limit.rlim_cur = limit.rlim_max;
  }
  holding = held;
  setrlimit(RLIMIT_CPU, &limit);
  prctl(PR_SET_NAME, held ? gsdll::kWaitingName : gsdll::kCopyName);
}

// A copy that draws ahead, or stays at its page, waits for a conversion that may never come.
bool told_to_draw_ahead(const gsdll::Message& message) {
  const gsdll::PageTakenReply* reply = message.As<gsdll::PageTakenReply>();
  return reply != nullptr && reply->ahead != gsdll::kGoOn;
}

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

gsdll::Message& receive(int64_t deadline_ms) {
  if (gsdll::receive_message(s_channel.fd, &s_channel.message, deadline_ms) !=
      gsdll::Received::kMessage)
    end_worker(1);
  hold_to_time_limit(told_to_draw_ahead(s_channel.message));
  return s_channel.message;
}

}  // namespace gsdll_worker
