#include "gsdll/worker/display_callbacks.h"

#include <fcntl.h>
#include <stdint.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <ghostscript/ierrors.h>

#include "gsdll/limits.h"
#include "gsdll/worker/worker_channel.h"

namespace gsdll_worker {

namespace {

// A device has one page buffer at a time; a few more slots serve documents that open more.
constexpr int kMaxBlocks = 16;

// Page memory, each block in a sealed memory file that the adapter maps.
struct SharedBlock {
  void* address;  // null for a free slot
  size_t length;
  size_t used;    // the most asked of it so far: its pages in place, the rest not yet memory
  int fd;
};

// The page as the device last described it, so that a copy can describe it again.
struct PageShape {
  int width = 0;
  int height = 0;
  int raster = 0;
  unsigned int format = 0;
  unsigned char* pixels = nullptr;
};

SharedBlock s_blocks[kMaxBlocks];
// The last block freed, kept for the next allocation of about its length: Ghostscript closes
// and reopens its device while it starts, a document's page replaces the first one at the
// same resolution (a landscape page has a few bytes less than the portrait one, an A4 page a
// few more than a letter one), and fresh memory is slow to take. A block is made an eighth
// larger than asked, the excess not yet memory, and is taken again for a page it holds that
// leaves at most a quarter of it unused.
SharedBlock s_spare = {nullptr, 0, 0, -1};
constexpr size_t kHeadroomShift = 3;    // an eighth
constexpr size_t kMostUnusedShift = 2;  // a quarter
// Only the first display device that opens is the adapter's; a document that opens another
// gets memory and answers, but no messages.
void* s_device = nullptr;
PageShape s_page;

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
  *block = SharedBlock{nullptr, 0, 0, -1};
}

size_t whole_pages(size_t length) {
  size_t page = (size_t)sysconf(_SC_PAGESIZE);
  return (length + page - 1) / page * page;
}

// The block's first `length` bytes in place at once rather than one fault at a time (where the
// kernel cannot, they come as they are touched).
void use_block(SharedBlock* block, size_t length) {
  if (length <= block->used) return;
  size_t from = whole_pages(block->used), to = whole_pages(length);
  if (to > from)
    madvise(static_cast<char*>(block->address) + from, to - from, MADV_POPULATE_WRITE);
  block->used = length;
}

// The file-size limit keeps what a document writes small; page memory is a file too, and may
// be as large as the largest picture, so it is sized under the hard limit alone.
bool size_memory_file(int fd, size_t length) {
  struct rlimit limit;
  bool lifted = getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != limit.rlim_max;
  struct rlimit lifted_limit = {limit.rlim_max, limit.rlim_max};
  if (lifted) setrlimit(RLIMIT_FSIZE, &lifted_limit);
  bool sized = ftruncate(fd, (off_t)length) == 0;
  if (lifted) setrlimit(RLIMIT_FSIZE, &limit);
  return sized;
}

// A sealed memory file of `length` bytes; -1 when none can be had.
int new_memory_file(size_t length) {
  int fd = memfd_create("orvent-gs-page", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd < 0) return -1;
  // Sealed, so the adapter can trust the length it maps.
  if (size_memory_file(fd, length) &&
      fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) == 0)
    return fd;
  close(fd);
  return -1;
}

// A new block of `length` bytes of which the first `used` are in place.
bool new_block(size_t length, size_t used, SharedBlock* block) {
  int fd = new_memory_file(length);
  if (fd < 0) return false;
  void* address = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (address == MAP_FAILED) {
    close(fd);
    return false;
  }
  *block = {address, length, 0, fd};
  use_block(block, used);
  return true;
}

void* allocate_shared(void*, void*, size_t length) {
  SharedBlock* slot = free_slot();
  if (slot == nullptr) return nullptr;
  if (s_spare.address != nullptr && s_spare.length >= length &&
      s_spare.length - length <= length >> kMostUnusedShift) {
    *slot = s_spare;
    s_spare = SharedBlock{nullptr, 0, 0, -1};
    use_block(slot, length);
  } else {
    // A page as large as the largest picture fits the file-size limit on page memory only
    // without the headroom.
    bool made = new_block(whole_pages(length + (length >> kHeadroomShift)), length, slot) ||
                new_block(length, length, slot);
    if (!made) return nullptr;
  }
  return slot->address;
}

int free_shared(void*, void*, void* address) {
  for (SharedBlock& block : s_blocks) {
    if (address == nullptr || block.address != address) continue;
    if (s_spare.address != nullptr) release_block(&s_spare);
    s_spare = block;
    block = SharedBlock{nullptr, 0, 0, -1};
    return 0;
  }
  return 0;
}

void tell_size() {
  const SharedBlock* block = block_holding(s_page.pixels);
  gsdll::SizeReport size = {s_page.width, s_page.height, s_page.raster, s_page.format, 0, 0};
  if (block != nullptr) {
    size.offset = (uint64_t)(s_page.pixels - static_cast<unsigned char*>(block->address));
    size.length = block->length;
  }
  send(size, nullptr, 0, block != nullptr ? block->fd : -1);
}

int device_opened(void*, void* device) {
  if (s_device != nullptr) return 0;
  s_device = device;
  if (telling_events()) send(gsdll::DeviceReport{1});
  return 0;
}

int device_closing(void*, void*) { return 0; }

int device_closed(void*, void* device) {
  if (device != s_device) return 0;
  s_device = nullptr;
  if (telling_events()) send(gsdll::DeviceReport{0});
  return 0;
}

// A page larger than the largest picture is refused before its memory is asked for.
int device_resizing(void*, void*, int width, int height, int, unsigned int) {
  if (gsdll::within_picture_limit(width, height)) return 0;
  if (telling_events()) send(gsdll::PageRefusedReport{width, height});
  return gs_error_limitcheck;
}

int device_resized(void*, void* device, int width, int height, int raster, unsigned int format,
                   unsigned char* pixels) {
  if (device != s_device) return 0;
  s_page = {width, height, raster, format, pixels};
  if (telling_events()) tell_size();
  return 0;
}

int device_synced(void*, void*) { return 0; }

int page_finished(void*, void* device, int, int) {
  if (device != s_device || !telling_events()) return 0;
  send(gsdll::PageReport{});
  receive<gsdll::PageTakenReply>();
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

// Gives one block memory of the copy's own at the same address, holding what it held. The
// copy goes through a mapping, as writing the file would pass the file-size limit.
bool take_own_block(SharedBlock* block) {
  SharedBlock own;
  if (!new_block(block->length, block->used, &own)) return false;
  memcpy(own.address, block->address, block->used);
  munmap(own.address, own.length);
  void* address = mmap(block->address, block->length, PROT_READ | PROT_WRITE,
                       MAP_SHARED | MAP_FIXED, own.fd, 0);
  if (address == MAP_FAILED) {
    close(own.fd);
    return false;
  }
  close(block->fd);
  block->fd = own.fd;
  size_t used = block->used;
  block->used = 0;
  use_block(block, used);
  return true;
}

}  // namespace

display_callback* display_callbacks() { return &s_callbacks; }

bool take_own_page_memory() {
  // The spare stays the template's; the copy makes fresh memory when it needs more.
  if (s_spare.address != nullptr) release_block(&s_spare);
  for (SharedBlock& block : s_blocks)
    if (block.address != nullptr && !take_own_block(&block)) return false;
  return true;
}

void announce_device() {
  if (s_device == nullptr) return;
  send(gsdll::DeviceReport{1});
  if (s_page.pixels != nullptr) tell_size();
}

}  // namespace gsdll_worker
