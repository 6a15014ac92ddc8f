// What the add-on is told for the end of a command: the interpreter's code, unless a fault of
// the adapter's own ended it. Faults lie in a range of their own (GSDLL_FAULT_BASE and
// below), which no interpreter code may reach into.
#ifndef ORVENT_GSDLL_FAULTS_H
#define ORVENT_GSDLL_FAULTS_H

#include <ghostscript/ierrors.h>

#include "gsdll/gsdll.h"
#include "gsdll/protocol.h"

namespace gsdll {

inline int code_of(Fault fault) {
  switch (fault) {
    case Fault::kNone: return 0;
    case Fault::kMemoryLimit: return GSDLL_OUT_OF_MEMORY;
    case Fault::kTemporaryLimit: return GSDLL_TEMPORARY_LIMIT;
    case Fault::kPictureLimit: return GSDLL_PICTURE_LIMIT;
    case Fault::kWorkerLost: return GSDLL_FATAL;
  }
  return GSDLL_FATAL;
}

inline int code_of(const DoneReport& done) {
  if (done.fault != Fault::kNone) return code_of(done.fault);
  return done.code <= GSDLL_FAULT_BASE ? gs_error_unknownerror : done.code;
}

}  // namespace gsdll

#endif
