#include "interrupt_cleanup.h"

#include <limits.h>
#include <signal.h>
#include <string.h>
#include <unistd.h>

namespace {

// The real-time signals, which end a process too, are added to these.
constexpr int kEndingSignals[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGILL,    SIGTRAP,   SIGABRT,
                                  SIGBUS,  SIGFPE,  SIGUSR1, SIGSEGV,   SIGUSR2,   SIGPIPE,
                                  SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU, SIGXFSZ,   SIGVTALRM,
                                  SIGPROF, SIGIO,   SIGPWR,  SIGSYS};

// Written only while no path is armed, so the handler never sees half a name.
char g_path[PATH_MAX];
volatile sig_atomic_t g_armed = 0;
bool g_installed = false;

// The signal stays blocked while the handler runs, so the raise lands once the handler has
// returned, with the default action back in place; a fault comes back the same way.
void remove_and_die(int signal) {
  if (g_armed) unlink(g_path);
  struct sigaction standard = {};
  standard.sa_handler = SIG_DFL;
  sigaction(signal, &standard, nullptr);
  raise(signal);
}

void install_handlers() {
  for (int signal : ending_signals()) {
    if (!has_default_action(signal)) continue;
    struct sigaction handler = {};
    handler.sa_handler = remove_and_die;
    sigemptyset(&handler.sa_mask);
    sigaction(signal, &handler, nullptr);
  }
  g_installed = true;
}

}  // namespace

std::vector<int> ending_signals() {
  std::vector<int> signals(std::begin(kEndingSignals), std::end(kEndingSignals));
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; signal++) signals.push_back(signal);
  return signals;
}

bool has_default_action(int signal) {
  struct sigaction current;
  return sigaction(signal, nullptr, &current) == 0 && !(current.sa_flags & SA_SIGINFO) &&
         current.sa_handler == SIG_DFL;
}

void remove_on_interrupt(const char* path) {
  g_armed = 0;
  size_t length = strlen(path);
  if (length >= sizeof(g_path)) return;
  memcpy(g_path, path, length + 1);
  if (!g_installed) install_handlers();
  g_armed = 1;
}

void forget_on_interrupt() { g_armed = 0; }
