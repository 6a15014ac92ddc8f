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

#endif
