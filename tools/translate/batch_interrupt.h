// Ctrl-C, SIGTERM or SIGHUP during a batch: the batch stops its workers, removes what they
// were writing and ends with status 130, rather than dying and leaving them to write on.
#ifndef ORVENT_TOOLS_TRANSLATE_BATCH_INTERRUPT_H
#define ORVENT_TOOLS_TRANSLATE_BATCH_INTERRUPT_H

// How a batch that was interrupted ends, as a shell reports Ctrl-C.
constexpr int kExitInterrupted = 130;

// Catches those signals from now on (where they are not ignored) and answers a descriptor
// that polls readable once one came, or -1 when none could be set up.
int watch_interrupts();
bool interrupted();

// Around the fork of a worker those signals are held back (blocked), so that neither process
// takes one before it is ready for it: the batch lets them through again once the fork is
// done, and the worker once it has forgotten the batch's watch.
void hold_interrupts();
void let_interrupts_through();
// In a worker forked from the batch: those signals as they were before watch_interrupts (a
// worker stopped by SIGTERM or Ctrl-C removes its new file and dies, as a program of its own
// would), let through, and the batch's descriptors closed.
void forget_interrupt_watch();

#endif
