// A template: an interpreter started once and then kept as it is, forked for every
// conversion, so that no conversion pays the interpreter's start and each meets it exactly as
// it was after its start. One copy runs at a time; each gets a fresh temporary directory,
// which goes with it. The next copy is forked ahead, while one runs, and waits untouched.
// When the adapter is gone, the template ends its copy, removes what is left and ends.
#ifndef ORVENT_GSDLL_WORKER_TEMPLATE_SERVER_H
#define ORVENT_GSDLL_WORKER_TEMPLATE_SERVER_H

namespace gsdll_worker {

// `workDir` is the interpreter's temporary directory (its TMPDIR), inside `baseDir`.
[[noreturn]] void serve_copies(void* instance, const char* baseDir, const char* workDir);

}  // namespace gsdll_worker

#endif
