// The new file that OUT will become is removed when translate is interrupted (SIGINT, SIGTERM,
// SIGHUP), so that stopping a conversion leaves nothing behind; the process then ends by the
// same signal, as it would have.
#ifndef ORVENT_TOOLS_TRANSLATE_INTERRUPT_CLEANUP_H
#define ORVENT_TOOLS_TRANSLATE_INTERRUPT_CLEANUP_H

// One file at a time; a path too long to keep is not removed.
void remove_on_interrupt(const char* path);
void forget_on_interrupt();

#endif
