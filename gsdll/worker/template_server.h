// A template: an interpreter started once and then kept as it is, forked for every
// conversion, so that no conversion pays the interpreter's start and each meets it exactly as
// it was after its start. Each copy gets a fresh temporary space, which goes with it: a tmpfs
// of its own, so that copies run side by side, or, without one, the template's directory,
// made afresh, and then one copy runs at a time. The next copy is forked ahead, while one
// runs, and waits untouched. A template whose copies run side by side and that serves more
// than one conversion leaves the forking to its primed template once that is ready: a fork of
// it that builds the colour link its start left out, so that its copies inherit that too.
// When its last client is gone, the template ends its copies, removes what is left and ends.
#ifndef ORVENT_GSDLL_WORKER_TEMPLATE_SERVER_H
#define ORVENT_GSDLL_WORKER_TEMPLATE_SERVER_H

namespace gsdll_worker {

// `workDir` is the interpreter's temporary directory (its TMPDIR), inside `baseDir`.
[[noreturn]] void serve_copies(void* instance, const char* baseDir, const char* workDir);

}  // namespace gsdll_worker

#endif
