// The one interpreter instance of the process, from init to exit: its worker, its private
// directory, the conversion's time limit, and the rule that after an error nothing more is
// fed. Each function returns 0 or a Ghostscript error code; -1 for a call out of order.
#ifndef ORVENT_GSDLL_SESSION_H
#define ORVENT_GSDLL_SESSION_H

#include "gsdll/gsdll.h"

namespace gsdll {

int session_init(GSDLL_CALLBACK callback, int argc, char* argv[]);
int session_begin();
int session_continue(const char* bytes, int length);
int session_end();
int session_exit();

}  // namespace gsdll

#endif
