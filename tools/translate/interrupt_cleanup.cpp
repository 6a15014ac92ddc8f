#include "interrupt_cleanup.h"

#include <limits.h>
#include <signal.h>
#include <string.h>
#include <unistd.h>

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Written only while no path is armed, so the handler never sees half a name.
char g_path[PATH_MAX];
volatile sig_atomic_t g_armed = 0;
bool g_installed = false;

void remove_and_die(int signal) {
  if (g_armed) unlink(g_path);
  struct sigaction standard = {};
  standard.sa_handler = SIG_DFL;
  sigaction(signal, &standard, nullptr);
  raise(signal);
}

// A signal that was ignored when translate started (nohup, a shell's background job) stays
// ignored.
void install_handlers() {
  for (int signal : kSignals) {
    struct sigaction current;
    if (sigaction(signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) continue;
    struct sigaction handler = {};
    handler.sa_handler = remove_and_die;
    sigemptyset(&handler.sa_mask);
    sigaction(signal, &handler, nullptr);
  }
  g_installed = true;
}

}  // namespace

void remove_on_interrupt(const char* path) {
  g_armed = 0;
  size_t length = strlen(path);
  if (length >= sizeof(g_path)) return;
  memcpy(g_path, path, length + 1);
  if (!g_installed) install_handlers();
  g_armed = 1;
}

void forget_on_interrupt() { g_armed = 0; }
