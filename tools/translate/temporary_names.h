// The hidden names a new file has beside OUT while it is not OUT yet: the whole file where the
// file system cannot make it unnamed, or, where it can, for the moment between linking it and
// renaming it over an OUT it replaces. ".translate-PID-XXXXXXXXXX": short, so that it fits
// whatever OUT's name is, and carrying the writer's process id, so that what a writer killed
// by SIGKILL left can be told from what a running one writes.
#ifndef ORVENT_TOOLS_TRANSLATE_TEMPORARY_NAMES_H
#define ORVENT_TOOLS_TRANSLATE_TEMPORARY_NAMES_H

#include <sys/types.h>

#include <string>

// A name of this process's, its end random.
std::string new_temporary_leaf();

// Removes the files of the dead process `writer` in `directory` (a batch's worker it saw end).
void remove_temporaries_of(pid_t writer, const char* directory);

// Removes the files in `directory` of every writer that is no longer running.
void remove_stale_temporaries(const char* directory);

// Both remove only this user's regular files of exactly that name: never what a link points
// at, nor a link, a directory or another user's file that happens to be named so.

#endif
