#include "gsdll/worker/allocation_watch.h"

#include <errno.h>
#include <stddef.h>

#include <atomic>

namespace gsdll_worker {

namespace {

std::atomic<bool> s_refused{false};

void note(const void* block, size_t size) {
  if (block == nullptr && size != 0) s_refused.store(true, std::memory_order_relaxed);
}

}  // namespace

bool take_refused_allocation() { return s_refused.exchange(false, std::memory_order_relaxed); }

}  // namespace gsdll_worker

// The executable's own malloc comes first in symbol lookup, so Ghostscript's library calls
// these; each hands on to glibc's allocator. A build with AddressSanitizer has its allocator
// and no memory limit, so there is nothing to watch there.
#if !defined(__SANITIZE_ADDRESS__)
extern "C" {

void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);

__attribute__((visibility("default"))) void* malloc(size_t size) {
  void* block = __libc_malloc(size);
  gsdll_worker::note(block, size);
  return block;
}

__attribute__((visibility("default"))) void* calloc(size_t count, size_t size) {
  void* block = __libc_calloc(count, size);
  gsdll_worker::note(block, count * size);
  return block;
}

__attribute__((visibility("default"))) void* realloc(void* block, size_t size) {
  void* moved = __libc_realloc(block, size);
  gsdll_worker::note(moved, size);
  return moved;
}

}  // extern "C"
#endif
