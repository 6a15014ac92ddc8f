#include "gsdll/feed_memory.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include "gsdll/protocol.h"

namespace gsdll {

namespace {

struct FeedMemory {
  int fd = -1;
  char* bytes = nullptr;
  bool tried = false;
  ~FeedMemory() {
    if (bytes != nullptr) munmap(bytes, kFeedLength);
    if (fd >= 0) close(fd);
  }
};

FeedMemory s_memory;
pthread_mutex_t s_lock = PTHREAD_MUTEX_INITIALIZER;

// Sealed at its length, so an interpreter can trust what it maps; and, once the adapter has
// its own mapping, against any new writable one, so no interpreter can write into it.
void make_feed_memory() {
  int fd = memfd_create("orvent-feed", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd < 0) return;
  void* bytes = MAP_FAILED;
  if (ftruncate(fd, (off_t)kFeedLength) == 0)
    bytes = mmap(nullptr, kFeedLength, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (bytes == MAP_FAILED ||
      fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_FUTURE_WRITE | F_SEAL_SEAL) !=
          0) {
    if (bytes != MAP_FAILED) munmap(bytes, kFeedLength);
    close(fd);
    return;
  }
  s_memory.fd = fd;
  s_memory.bytes = static_cast<char*>(bytes);
}

}  // namespace

int feed_memory_descriptor() {
  pthread_mutex_lock(&s_lock);
  if (!s_memory.tried) {
    s_memory.tried = true;
    make_feed_memory();
  }
  int fd = s_memory.fd;
  pthread_mutex_unlock(&s_lock);
  return fd;
}

char* feed_slot(uint32_t slot) { return s_memory.bytes + (size_t)slot * kMaxData; }

}  // namespace gsdll
