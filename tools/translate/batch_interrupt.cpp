#include "batch_interrupt.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include "interrupt_cleanup.h"

namespace {

constexpr int kInterrupts[] = {SIGINT, SIGTERM, SIGHUP};

volatile sig_atomic_t g_interrupted = 0;
int g_wake = -1;  // the pipe's write end

void note_interrupt(int) {
  g_interrupted = 1;
  char byte = 1;
  (void)!write(g_wake, &byte, 1);
}

}  // namespace

int watch_interrupts() {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return -1;
  g_wake = ends[1];
  for (int signal : kInterrupts) {
    if (!has_default_action(signal)) continue;
    struct sigaction handler = {};
    handler.sa_handler = note_interrupt;
    sigemptyset(&handler.sa_mask);
    sigaction(signal, &handler, nullptr);
  }
  return ends[0];
}

bool interrupted() { return g_interrupted != 0; }
