// What a worker's temporary files take, seen from the adapter, through the worker's /proc
// entries (the adapter started it, or its template, as the same user: the kernel lets it
// look): the space used in the worker's own tmpfs, and, where the worker has none, what it
// holds open of files it has deleted, which no look at the directory finds.
#ifndef ORVENT_GSDLL_WORKER_TEMP_USAGE_H
#define ORVENT_GSDLL_WORKER_TEMP_USAGE_H

#include <stdint.h>
#include <sys/types.h>

namespace gsdll {

struct TempSpace {
  uint64_t used;  // bytes, deleted files held open among them
  uint64_t size;  // the tmpfs's size=, the cap
};

// The worker's own tmpfs at `tempDir`, as the worker sees that path (its mount namespace);
// false when the worker has none there (its sandbox lacks that layer) or is gone.
bool worker_temp_space(pid_t worker, const char* tempDir, TempSpace* space);

// The bytes of the regular files below `tempDir` that the worker holds open though they
// have no name any more; each file once, however many descriptors it holds.
uint64_t unlinked_bytes_held_open(pid_t worker, const char* tempDir);

}  // namespace gsdll

#endif
