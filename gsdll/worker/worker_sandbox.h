// How a worker confines itself (confinement.h) with what its limits give: the tmpfs's size
// is the temporary-file cap. A worker of its own does it all before its interpreter starts;
// a template enters the sandbox before its start, and each copy finishes it right after the
// fork, with a temporary space of its own.
#ifndef ORVENT_GSDLL_WORKER_WORKER_SANDBOX_H
#define ORVENT_GSDLL_WORKER_WORKER_SANDBOX_H

#include <stdint.h>

#include "gsdll/worker/confinement.h"

namespace gsdll_worker {

// Files a document may have in its temporary directory at once: the interpreter makes a
// few; a bound keeps one from taking the kernel's memory by making empty files.
constexpr uint64_t kTemporaryInodes = 1024;

// Read by the test builds of the worker only: layers to leave out, as a kernel that refuses
// them would ("namespaces,landlock"; see layers_named). A normal worker takes nothing of
// the kind from its environment, which the adapter passes on from the host.
constexpr char kRefuseVariable[] = "ORVENT_SANDBOX_REFUSE";

SandboxPlan worker_sandbox_plan(const char* tempDir);

void confine_worker_of_its_own(const char* tempDir);
void confine_template(const char* tempDir);
void confine_copy(const char* tempDir);

// What is in force in this process, for the sandbox's line ("sandbox: ...").
const SandboxState& worker_sandbox();

}  // namespace gsdll_worker

#endif
