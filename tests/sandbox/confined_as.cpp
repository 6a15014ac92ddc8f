/*
 * Composes the sandbox steps for three kinds of process, recording them in one state per process.
 * Fork copies that state, so a child forked after confine_template carries on from what the
 * template recorded, and confine_copy adds to it.
 */
#include "confined_as.h"

#include <stdio.h>

#include "gsdll/worker/worker_sandbox.h"

namespace sandbox_test {

namespace {

gsdll_worker::SandboxState s_state;

// One line on standard error, as a confined worker tells it.
void tell_sandbox() {
  char text[128];
  gsdll_worker::describe_sandbox(s_state, text, sizeof(text));
  fprintf(stderr, "Orvent: %s\n", text);
}

}  // namespace

void confine_worker_of_its_own(const char* tempDir) {
  gsdll_worker::SandboxPlan plan = gsdll_worker::worker_sandbox_plan(tempDir);
  gsdll_worker::enter_sandbox(plan, &s_state);
  gsdll_worker::mount_own_temp_space(plan, &s_state);
  gsdll_worker::lock_down(plan, &s_state);
  // Told last, so the line reflects what all three steps recorded.
  tell_sandbox();
}

void confine_template(const char* tempDir) {
  gsdll_worker::SandboxPlan plan = gsdll_worker::worker_sandbox_plan(tempDir);
  gsdll_worker::enter_sandbox(plan, &s_state);
  gsdll_worker::filter_template(plan, &s_state);
}

void confine_copy(const char* tempDir) {
  gsdll_worker::SandboxPlan plan = gsdll_worker::worker_sandbox_plan(tempDir);
  // No enter_sandbox here: the namespaces come from the template through the fork.
  gsdll_worker::mount_own_temp_space(plan, &s_state);
  gsdll_worker::lock_down(plan, &s_state);
  tell_sandbox();
}

const gsdll_worker::SandboxState& confined_state() { return s_state; }

}  // namespace sandbox_test
