/*
 * Starts a worker in its sandbox mode, waits a bounded time for its report, and keeps the outcome
 * for later callers.
 */
#include "gsdll/sandbox_probe.h"

#include <mutex>

#include "gsdll/protocol.h"
#include "gsdll/worker_mode.h"
#include "gsdll/worker_process.h"

namespace gsdll {

namespace {

// A worker that sets up its sandbox and tells it takes a few milliseconds.
constexpr int64_t kProbeLimitMs = 10000;

// Without an answer `report` stays value-initialised; `told` sets that apart from a worker that
// reported no layers.
struct Probed {
  bool told = false;
  SandboxReport report{};
};

Probed ask_a_worker() {
  Probed probed;
  char gs[] = "gs";
  char* const arguments[] = {gs, nullptr};
  Worker worker;
  if (!Worker::Start(kSandboxMode, arguments, &worker)) return probed;
  Message answer;
  if (receive_message(worker.Channel(), &answer, os::monotonic_ms() + kProbeLimitMs) ==
      Received::kMessage)
    if (const SandboxReport* report = answer.As<SandboxReport>()) {
      probed.told = true;
      probed.report = *report;
    }
  worker.End(EndHow::kLetGo);
  return probed;
}

}  // namespace

bool probe_sandbox(uint32_t* applied, uint32_t* refused) {
  static std::once_flag asked;
  static Probed probed;
  // Threads that come during the first probe wait here for its end; a probe that failed is kept
  // too, not tried again.
  std::call_once(asked, [] { probed = ask_a_worker(); });
  *applied = probed.report.applied;
  *refused = probed.report.refused;
  return probed.told;
}

}  // namespace gsdll
