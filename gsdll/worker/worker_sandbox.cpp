#include "gsdll/worker/worker_sandbox.h"

#include <fcntl.h>
#include <signal.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "gsdll/limits.h"
#include "gsdll/worker_mode.h"

namespace gsdll_worker {

namespace {

// The sandbox of this process; a fork inherits it with the layers themselves.
struct Sandbox {
  SandboxState state;
  SandboxPlan plan;
  bool rightsGivenUp = false;
};

Sandbox s_sandbox;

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

namespace {

// The directory the adapter made, and the work directory in it, go from the host's disk once
// the worker's own are in place; through the parent's descriptor, taken before the tmpfs
// over /tmp could hide them.
void remove_host_directories(int parent, const char* baseLeaf) {
  char work[PATH_MAX];
  snprintf(work, sizeof(work), "%s%s", baseLeaf, gsdll::kWorkDirLeaf);
  unlinkat(parent, work, AT_REMOVEDIR);
  unlinkat(parent, baseLeaf, AT_REMOVEDIR);
}

}  // namespace

bool confine_start(bool asTemplate, char* baseDir, char* workDir, size_t size) {
  // SIGTERM (which ends a --single worker whose host went) waits until the directories are
  // settled: the handler removes them by their paths, which the tmpfs over /tmp hides once it
  // is there and before the host's are gone.
  sigset_t ending, before;
  sigemptyset(&ending);
  sigaddset(&ending, SIGTERM);
  sigprocmask(SIG_BLOCK, &ending, &before);
  Sandbox& sandbox = s_sandbox;
  sandbox.plan = worker_sandbox_plan(gsdll::kConfinedTempRoot);
  enter_sandbox(sandbox.plan, &sandbox.state);
  const char* slash = strrchr(baseDir, '/');
  char parentPath[PATH_MAX];
  snprintf(parentPath, sizeof(parentPath), "%.*s", slash != nullptr ? (int)(slash - baseDir) : 0,
           baseDir);
  int parent = open(parentPath[0] != '\0' ? parentPath : "/", O_PATH | O_DIRECTORY | O_CLOEXEC);
  mount_own_temp_space(sandbox.plan, &sandbox.state);
  bool own = (sandbox.state.applied & kPrivateTmpfs) != 0 &&
             mkdir(gsdll::kConfinedWorkDir, 0700) == 0;
  if (own) {
    if (parent >= 0 && slash != nullptr) remove_host_directories(parent, slash + 1);
    snprintf(workDir, size, "%s", gsdll::kConfinedWorkDir);
    baseDir[0] = '\0';
    setenv("TMPDIR", gsdll::kConfinedWorkDir, 1);
    setenv("TEMP", gsdll::kConfinedWorkDir, 1);
  }
  if (parent >= 0) close(parent);
  sandbox.plan = worker_sandbox_plan(workDir);
  // A template's copies mount their own temporary space: it stays able to let them.
  if (asTemplate) filter_template(sandbox.plan, &sandbox.state);
  sigprocmask(SIG_SETMASK, &before, nullptr);
  return own;
}

bool confine_copy() {
  if ((s_sandbox.state.applied & kPrivateTmpfs) == 0) return true;
  mount_own_temp_space(s_sandbox.plan, &s_sandbox.state);
  return (s_sandbox.state.applied & kPrivateTmpfs) != 0;
}

void give_up_rights(int document) {
  if (s_sandbox.rightsGivenUp) return;
  s_sandbox.rightsGivenUp = true;
  SandboxPlan plan = s_sandbox.plan;
  plan.document = document;
  lock_down(plan, &s_sandbox.state);
}

bool rights_given_up() { return s_sandbox.rightsGivenUp; }

bool own_temporary_space() { return (s_sandbox.state.applied & kPrivateTmpfs) != 0; }

bool copies_apart() { return own_temporary_space(); }

gsdll::SandboxReport sandbox_report() {
  return {s_sandbox.state.applied, s_sandbox.state.refused, copies_apart() ? 1u : 0u};
}


}  // namespace gsdll_worker
