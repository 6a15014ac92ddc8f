#include "gsdll/worker/worker_sandbox.h"

#include <stdio.h>
#include <stdlib.h>

#include "gsdll/limits.h"

namespace gsdll_worker {

namespace {

SandboxState s_state;

// One line on standard error, which a worker the adapter started has on /dev/null: for
// whoever runs a worker by hand, and for the tests.
void tell_sandbox() {
  char text[128];
  describe_sandbox(s_state, text, sizeof(text));
  fprintf(stderr, "Orvent: %s\n", text);
}

}  // namespace

SandboxPlan worker_sandbox_plan(const char* tempDir) {
  SandboxPlan plan;
  plan.tempDir = tempDir;
  plan.tempBytes = (uint64_t)(gsdll::limit_value(gsdll::kTemporaryLimit) * gsdll::kMebibyte);
  plan.tempInodes = kTemporaryInodes;
#if defined(ORVENT_TEST_WORKER)
  plan.refused = layers_named(getenv(kRefuseVariable));
#endif
  return plan;
}

void confine_worker_of_its_own(const char* tempDir) {
  SandboxPlan plan = worker_sandbox_plan(tempDir);
  enter_sandbox(plan, &s_state);
  mount_own_temp_space(plan, &s_state);
  lock_down(plan, &s_state);
  tell_sandbox();
}

void confine_template(const char* tempDir) {
  SandboxPlan plan = worker_sandbox_plan(tempDir);
  enter_sandbox(plan, &s_state);
  filter_template(plan, &s_state);
}

void confine_copy(const char* tempDir) {
  SandboxPlan plan = worker_sandbox_plan(tempDir);
  mount_own_temp_space(plan, &s_state);
  lock_down(plan, &s_state);
  tell_sandbox();
}

const SandboxState& worker_sandbox() { return s_state; }

}  // namespace gsdll_worker
