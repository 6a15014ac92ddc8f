#include "gsdll/worker/display_callbacks.h"

#include <fcntl.h>
#include <stdint.h>
#include <sys/mman.h>
#include <unistd.h>

#include "gsdll/worker/worker_channel.h"

namespace gsdll_worker {

namespace {

// A device has one page buffer at a time; a few more slots serve documents that open more.
constexpr int kMaxBlocks = 16;

// Page memory, each block in a sealed memory file that the adapter maps.
struct SharedBlock {
  void* address;  // null for a free slot
  size_t length;
  int fd;
};

SharedBlock s_blocks[kMaxBlocks];
// The last block freed, kept for the next allocation of the same length: Ghostscript closes and
// reopens its device while it starts, and fresh memory costs a page fault per page.
SharedBlock s_spare = {nullptr, 0, -1};
// Only the first display device that opens is the adapter's; a document that opens another
// gets memory and answers, but no messages.
void* s_device = nullptr;

const SharedBlock* block_holding(const void* address) {
  for (const SharedBlock& block : s_blocks) {
    const char* start = static_cast<const char*>(block.address);
    if (start != nullptr && address >= start && address < start + block.length) return &block;
  }
  return nullptr;
}

SharedBlock* free_slot() {
  for (SharedBlock& block : s_blocks)
    if (block.address == nullptr) return &block;
  return nullptr;
}

void release_block(SharedBlock* block) {
  munmap(block->address, block->length);
  close(block->fd);
  *block = SharedBlock{nullptr, 0, -1};
}

// A new block, its pages in place at once rather than one fault at a time.
bool new_block(size_t length, SharedBlock* block) {
  int fd = memfd_create("orvent-gs-page", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd < 0) return false;
  void* address = MAP_FAILED;
  // Sealed, so the adapter can trust the length it maps.
  if (ftruncate(fd, (off_t)length) == 0 &&
      fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) == 0)
    address = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, fd, 0);
  if (address == MAP_FAILED) {
    close(fd);
    return false;
  }
  *block = {address, length, fd};
  return true;
}

void* allocate_shared(void*, void*, size_t length) {
  SharedBlock* slot = free_slot();
  if (slot == nullptr) return nullptr;
  if (s_spare.address != nullptr && s_spare.length == length) {
    *slot = s_spare;
    s_spare = SharedBlock{nullptr, 0, -1};
  } else if (!new_block(length, slot)) {
    return nullptr;
  }
  return slot->address;
}

int free_shared(void*, void*, void* address) {
  for (SharedBlock& block : s_blocks) {
    if (address == nullptr || block.address != address) continue;
    if (s_spare.address != nullptr) release_block(&s_spare);
    s_spare = block;
    block = SharedBlock{nullptr, 0, -1};
    return 0;
  }
  return 0;
}

int device_opened(void*, void* device) {
  if (s_device != nullptr) return 0;
  s_device = device;
  send(gsdll::kDevice, 1);
  return 0;
}

int device_closing(void*, void*) { return 0; }

int device_closed(void*, void* device) {
  if (device != s_device) return 0;
  s_device = nullptr;
  send(gsdll::kDevice, 0);
  return 0;
}

int device_resizing(void*, void*, int, int, int, unsigned int) { return 0; }

int device_resized(void*, void* device, int width, int height, int raster, unsigned int format,
                   unsigned char* pixels) {
  if (device != s_device) return 0;
  const SharedBlock* block = block_holding(pixels);
  gsdll::SizePayload where = {0, 0};
  if (block != nullptr) {
    where.offset = (uint64_t)(pixels - static_cast<unsigned char*>(block->address));
    where.length = block->length;
  }
  send(gsdll::kSize, width, &where, sizeof(where), block != nullptr ? block->fd : -1, height,
       raster, (int32_t)format);
  return 0;
}

int device_synced(void*, void*) { return 0; }

int page_finished(void*, void* device, int, int) {
  if (device != s_device) return 0;
  send(gsdll::kPage, 0);
  receive(gsdll::kAck);
  return 0;
}

display_callback s_callbacks = {
    sizeof(display_callback),
    DISPLAY_VERSION_MAJOR,
    DISPLAY_VERSION_MINOR,
    device_opened,
    device_closing,
    device_closed,
    device_resizing,
    device_resized,
    device_synced,
    page_finished,
    nullptr,  // progress updates come thousands of times and say nothing the adapter needs
    allocate_shared,
    free_shared,
    nullptr,  // no separations
    nullptr,  // the band height Ghostscript picks is fine
    nullptr,  // whole pages, never rectangle requests
};

}  // namespace

display_callback* display_callbacks() { return &s_callbacks; }

}  // namespace gsdll_worker
