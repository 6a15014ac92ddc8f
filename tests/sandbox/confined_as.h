// The sandbox's layers composed as each kind of worker composes them, over a temporary
// directory a test gives: a --single worker sets all of them up, a template the namespaces and
// its filter, a template's copy its own tmpfs and the rest.
#ifndef ORVENT_TESTS_SANDBOX_CONFINED_AS_H
#define ORVENT_TESTS_SANDBOX_CONFINED_AS_H

#include "gsdll/worker/confinement.h"

namespace sandbox_test {

void confine_worker_of_its_own(const char* tempDir);
void confine_template(const char* tempDir);
void confine_copy(const char* tempDir);

// What holds in this process after one of those.
const gsdll_worker::SandboxState& confined_state();

}  // namespace sandbox_test

#endif
