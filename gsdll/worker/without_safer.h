// Only in the test build of the worker that shows what the sandbox refuses on its own: the
// interpreter runs without SAFER. The normal worker runs the arguments as the adapter gives
// them, -dSAFER among them, always.
#ifndef ORVENT_GSDLL_WORKER_WITHOUT_SAFER_H
#define ORVENT_GSDLL_WORKER_WITHOUT_SAFER_H

namespace gsdll_worker {

// Every -dSAFER becomes -dNOSAFER (Ghostscript 10 is SAFER unless told otherwise).
void switch_safer_off(int argc, char** argv);

}  // namespace gsdll_worker

#endif
