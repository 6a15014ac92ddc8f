// The templates of this process: for each argument vector, one worker that started the
// interpreter once and forks a copy of it for every conversion. A template lives until the
// library is unloaded (or the host ends); one that dies is replaced at the next conversion.
#ifndef ORVENT_GSDLL_TEMPLATE_POOL_H
#define ORVENT_GSDLL_TEMPLATE_POOL_H

#include <limits.h>
#include <stdint.h>

#include "gsdll/worker_process.h"

namespace gsdll {

struct ForkedCopy {
  WorkerProcess process;
  char workDir[PATH_MAX + 6] = "";  // the copy's temporary directory: its template's, and "/work"
  int code = 0;  // the template's start failed with this code, when it is not 0
};

// A copy of the template for these arguments, started first if need be; `deadline_ms`
// (monotonic) bounds the template's start. False with `copy->code` 0 when forking cannot work
// here (the caller then starts a worker of its own); false with the code of the
// interpreter's start when the interpreter itself cannot start with these arguments.
bool fork_copy(char* const interpreterArguments[], int64_t deadline_ms, ForkedCopy* copy);

// Whether conversions may use templates: not when ORVENT_GS_TEMPLATES is "0".
bool templates_wanted();

}  // namespace gsdll

#endif
