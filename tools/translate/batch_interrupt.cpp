/*
 * The handler records a signal twice, as a flag for interrupted() and as a byte in a pipe for a
 * poll loop. hold_interrupts must run before let_interrupts_through or forget_interrupt_watch,
 * since both restore the mask it saved.
 */
#include "batch_interrupt.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <iterator>

#include "interrupt_cleanup.h"

namespace {

constexpr int kInterrupts[] = {SIGINT, SIGTERM, SIGHUP};
constexpr size_t kInterruptCount = std::size(kInterrupts);

volatile sig_atomic_t g_interrupted = 0;
int g_wake[2] = {-1, -1};  // the pipe the handler writes into, and its read end the batch polls
// Each signal's disposition before the watch, and whether the watch replaced it.
struct sigaction g_before[kInterruptCount];
bool g_replaced[kInterruptCount] = {};
// One slot, so holds do not nest: a second would save the already blocked mask.
sigset_t g_maskBeforeHold;

void note_interrupt(int) {
  g_interrupted = 1;
  char byte = 1;
  (void)!write(g_wake[1], &byte, 1);
}

sigset_t interrupt_set() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : kInterrupts) sigaddset(&set, signal);
  return set;
}

}  // namespace

int watch_interrupts() {
  // Non-blocking, so a full pipe cannot stall the handler; the bytes already there keep it
  // readable.
  if (pipe2(g_wake, O_CLOEXEC | O_NONBLOCK) != 0) return -1;
  for (size_t i = 0; i < kInterruptCount; i++) {
    if (!has_default_action(kInterrupts[i])) continue;
    struct sigaction handler = {};
    handler.sa_handler = note_interrupt;
    sigemptyset(&handler.sa_mask);
    g_replaced[i] = sigaction(kInterrupts[i], &handler, &g_before[i]) == 0;
  }
  return g_wake[0];
}

bool interrupted() { return g_interrupted != 0; }

void hold_interrupts() {
  sigset_t held = interrupt_set();
  sigprocmask(SIG_BLOCK, &held, &g_maskBeforeHold);
}

void let_interrupts_through() { sigprocmask(SIG_SETMASK, &g_maskBeforeHold, nullptr); }

void forget_interrupt_watch() {
  for (size_t i = 0; i < kInterruptCount; i++) {
    if (g_replaced[i]) sigaction(kInterrupts[i], &g_before[i], nullptr);
    g_replaced[i] = false;
  }
  for (int& end : g_wake) {
    if (end >= 0) close(end);
    end = -1;
  }
  g_interrupted = 0;
  // Last, because a signal held since the fork is delivered here and must meet the restored
  // disposition, not note_interrupt.
  let_interrupts_through();
}
