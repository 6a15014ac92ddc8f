// The name of the new file that OUT will become (a named new file's, or the hidden name an
// unnamed one has between its link and its rename over OUT) is removed when translate is
// stopped by any signal it can catch whose default is to end the process (SIGINT, SIGTERM,
// SIGHUP, SIGQUIT, SIGPIPE, the faults, the real-time signals...), so that stopping a
// conversion leaves nothing behind; the process then ends by the same signal, as it would have.
#ifndef ORVENT_TOOLS_TRANSLATE_INTERRUPT_CLEANUP_H
#define ORVENT_TOOLS_TRANSLATE_INTERRUPT_CLEANUP_H

#include <vector>

// One file at a time; a path too long to keep is not removed.
void remove_on_interrupt(const char* path);
void forget_on_interrupt();

// Every signal whose default action ends the process and that a process can catch.
std::vector<int> ending_signals();

// Whether a signal's disposition is still the default one: a signal that was ignored when
// translate started (nohup, a shell's background job) stays ignored, and one that a library
// handles (a sanitizer's fault handler) stays its.
bool has_default_action(int signal);

#endif
