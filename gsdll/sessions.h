// The sessions of this process: each thread that converts is given one for its conversion,
// from init to exit, so that conversions on different threads run at once, each in an
// interpreter of its own. The callback has no user pointer: it runs on the thread of its
// conversion, which is how the add-on tells conversions apart. A session given back is kept
// for the next conversion of any thread, with its feed memory and its device, whose handle
// stays valid for the life of the library.
#ifndef ORVENT_GSDLL_SESSIONS_H
#define ORVENT_GSDLL_SESSIONS_H

#include "gsdll/session.h"

namespace gsdll {

// The calling thread's session for a new conversion; null when it has one running already,
// or none can be had.
Session* take_session();
// The calling thread's session, or null when it has none.
Session* current_session();
// Gives the calling thread's session back once its conversion has ended.
void give_back_session();
// The device of a session, when `handle` is one of theirs.
Device* device_of(const char* handle);
// Ends every conversion still running (their threads are gone or the library is going), and
// then the templates and the collection of the workers that are ending.
void end_all_sessions();

}  // namespace gsdll

#endif
