#include "gsdll/worker/display_callbacks.h"

#include <stdint.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <ghostscript/ierrors.h>

#include "gsdll/limits.h"
#include "gsdll/worker/worker_channel.h"
#include "gsdll/worker_mode.h"
#include "os/shared_memory.h"

namespace gsdll_worker {

namespace {

// A device has one page buffer at a time; a few more slots serve documents that open more.
constexpr int kMaxBlocks = 16;
constexpr char kPageMemoryName[] = "orvent-gs-page";
// Sealed, so the adapter can trust the length it maps.
constexpr unsigned int kPageSeals = os::kFixedLength | F_SEAL_SEAL;
// The last block freed is kept for the next allocation of about its length: Ghostscript
// closes and reopens its device while it starts, a document's page replaces the first one at
// the same resolution (a landscape page has a few bytes less than the portrait one, an A4
// page a few more than a letter one), and fresh memory is slow to take. A block is made an
// eighth larger than asked, the excess not yet memory, and is taken again for a page it holds
// that leaves at most a quarter of it unused.
constexpr size_t kHeadroomShift = 3;    // an eighth
constexpr size_t kMostUnusedShift = 2;  // a quarter

// A block of page memory, in a sealed memory file that the adapter maps.
struct SharedBlock {
  os::SharedMemory memory;
  os::Mapping mapping;  // invalid for a free slot
  size_t used = 0;      // the most asked of it so far: its pages in place, the rest not yet memory

  void* Address() const { return mapping.Bytes(); }
  bool Holds(const void* address) const {
    const char* start = mapping.Bytes();
    return start != nullptr && address >= start && address < start + mapping.Length();
  }
};

// The page as the device last described it, so that a copy can describe it again.
struct PageShape {
  int width = 0;
  int height = 0;
  int raster = 0;
  unsigned int format = 0;
  unsigned char* pixels = nullptr;
};

size_t whole_pages(size_t length) {
  size_t page = (size_t)sysconf(_SC_PAGESIZE);
  return (length + page - 1) / page * page;
}

// The block's first `length` bytes in place at once rather than one fault at a time (where the
// kernel cannot, they come as they are touched).
void use_block(SharedBlock* block, size_t length) {
  if (length <= block->used) return;
  size_t from = whole_pages(block->used), to = whole_pages(length);
  if (to > from) madvise(block->mapping.Bytes() + from, to - from, MADV_POPULATE_WRITE);
  block->used = length;
}

// The file-size limit keeps what a document writes small; page memory is a file too, and may
// be as large as the largest picture, so it is sized under the hard limit alone.
os::SharedMemory new_memory_file(size_t length) {
  struct rlimit limit;
  bool lifted = getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != limit.rlim_max;
  struct rlimit lifted_limit = {limit.rlim_max, limit.rlim_max};
  if (lifted) setrlimit(RLIMIT_FSIZE, &lifted_limit);
  os::SharedMemory memory = os::SharedMemory::Create(kPageMemoryName, length);
  if (lifted) setrlimit(RLIMIT_FSIZE, &limit);
  if (!memory.AddSeals(kPageSeals)) return os::SharedMemory();
  return memory;
}

// A new block of `length` bytes of which the first `used` are in place.
bool new_block(size_t length, size_t used, SharedBlock* block) {
  os::SharedMemory memory = new_memory_file(length);
  os::Mapping mapping = memory.Map(PROT_READ | PROT_WRITE);
  if (!mapping.Valid()) return false;
  block->memory = std::move(memory);
  block->mapping = std::move(mapping);
  block->used = 0;
  use_block(block, used);
  return true;
}

// The worker's page memory and the device it serves. Only the first display device that
// opens is the adapter's; a document that opens another gets memory and answers, but no
// messages.
class PageMemory {
 public:
  void* Allocate(size_t length);
  void Free(void* address);
  bool TakeOwn();
  void Announce();
  int Opened(void* device);
  int Closed(void* device);
  int Resizing(int width, int height);
  int Resized(void* device, const PageShape& shape);
  int PageFinished(void* device);
  void NumberPages(int32_t first, int32_t last);
  int32_t LastFinished() const { return fNextPage - 1 >= fFirstPage ? fNextPage - 1 : 0; }
  int32_t LastWanted() const { return fLastWanted; }

 private:
  SharedBlock* FreeSlot();
  const SharedBlock* BlockHolding(const void* address) const;
  bool TakeOwnBlock(SharedBlock* block);
  void TellSize();

  SharedBlock fBlocks[kMaxBlocks];
  SharedBlock fSpare;
  void* fDevice = nullptr;
  PageShape fPage;
  // The pages the device finishes, as the document numbers them: the first is the first page
  // wanted, since the pages before it are skipped.
  int32_t fFirstPage = 1;
  int32_t fNextPage = 1;
  int32_t fLastWanted = 1;
};

SharedBlock* PageMemory::FreeSlot() {
  for (SharedBlock& block : fBlocks)
    if (!block.mapping.Valid()) return &block;
  return nullptr;
}

const SharedBlock* PageMemory::BlockHolding(const void* address) const {
  for (const SharedBlock& block : fBlocks)
    if (block.Holds(address)) return &block;
  return nullptr;
}

void* PageMemory::Allocate(size_t length) {
  SharedBlock* slot = FreeSlot();
  if (slot == nullptr) return nullptr;
  if (fSpare.mapping.Valid() && fSpare.mapping.Length() >= length &&
      fSpare.mapping.Length() - length <= length >> kMostUnusedShift) {
    *slot = std::move(fSpare);
    fSpare = SharedBlock();
    use_block(slot, length);
  } else {
    // A page as large as the largest picture fits the file-size limit on page memory only
    // without the headroom.
    bool made = new_block(whole_pages(length + (length >> kHeadroomShift)), length, slot) ||
                new_block(length, length, slot);
    if (!made) return nullptr;
  }
  return slot->Address();
}

void PageMemory::Free(void* address) {
  if (address == nullptr) return;
  for (SharedBlock& block : fBlocks) {
    if (block.Address() != address) continue;
    fSpare = std::move(block);
    block = SharedBlock();
    return;
  }
}

void PageMemory::TellSize() {
  const SharedBlock* block = BlockHolding(fPage.pixels);
  gsdll::SizeReport size = {fPage.width, fPage.height, fPage.raster, fPage.format, 0, 0};
  if (block != nullptr) {
    size.offset = (uint64_t)(fPage.pixels - reinterpret_cast<unsigned char*>(block->Address()));
    size.length = block->mapping.Length();
  }
  send_with(size, block != nullptr ? block->memory.Fd() : -1);
}

int PageMemory::Opened(void* device) {
  if (fDevice != nullptr) return 0;
  fDevice = device;
  if (telling_events()) send(gsdll::DeviceReport{1});
  return 0;
}

int PageMemory::Closed(void* device) {
  if (device != fDevice) return 0;
  fDevice = nullptr;
  if (telling_events()) send(gsdll::DeviceReport{0});
  return 0;
}

// A page larger than the largest picture is refused before its memory is asked for.
int PageMemory::Resizing(int width, int height) {
  if (gsdll::within_picture_limit(width, height)) return 0;
  if (telling_events()) send(gsdll::PageRefusedReport{width, height});
  return gs_error_limitcheck;
}

int PageMemory::Resized(void* device, const PageShape& shape) {
  if (device != fDevice) return 0;
  fPage = shape;
  if (telling_events()) TellSize();
  return 0;
}

// The adapter answers when it wants the pages after this one; until then the interpreter
// stays at this page, its pixels untouched. A copy kept waiting for the next page of its
// document that hears nothing for longer than its adapter keeps it ends itself.
int PageMemory::PageFinished(void* device) {
  if (device != fDevice || !telling_events()) return 0;
  int64_t deadline = os::monotonic_ms() + gsdll::kWaitingCopyMs + gsdll::kWaitingCopyGraceMs;
  const gsdll::PageTakenReply* reply =
      &request(gsdll::PageReport{fNextPage++}, nullptr, deadline);
  // Kept waiting untouched: the answer that lets it go on comes later, or never.
  while (reply->ahead == gsdll::kStayAtPage) {
    reply = receive(deadline).AsReplyTo<gsdll::PageReport>();
    if (reply == nullptr) end_worker(1);
  }
  if (reply->lastPage > 0) fLastWanted = reply->lastPage;
  return 0;
}

void PageMemory::NumberPages(int32_t first, int32_t last) {
  fFirstPage = first;
  fNextPage = first;
  fLastWanted = last;
}

// Gives one block memory of the copy's own at the same address, holding what it held. The
// copy goes through a mapping, as writing the file would pass the file-size limit.
bool PageMemory::TakeOwnBlock(SharedBlock* block) {
  SharedBlock own;
  if (!new_block(block->mapping.Length(), block->used, &own)) return false;
  memcpy(own.Address(), block->Address(), block->used);
  own.mapping.Reset();
  os::Mapping replaced = own.memory.Map(PROT_READ | PROT_WRITE, block->Address());
  if (!replaced.Valid()) return false;
  // The new mapping took the old one's place: the old one is not to be unmapped.
  block->mapping.Release();
  block->mapping = std::move(replaced);
  block->memory = std::move(own.memory);
  size_t used = block->used;
  block->used = 0;
  use_block(block, used);
  return true;
}

bool PageMemory::TakeOwn() {
  // The spare stays the template's; the copy makes fresh memory when it needs more.
  fSpare = SharedBlock();
  for (SharedBlock& block : fBlocks)
    if (block.mapping.Valid() && !TakeOwnBlock(&block)) return false;
  return true;
}

void PageMemory::Announce() {
  if (fDevice == nullptr) return;
  send(gsdll::DeviceReport{1});
  if (fPage.pixels != nullptr) TellSize();
}

PageMemory s_pageMemory;

PageMemory* memory_of(void* handle) { return static_cast<PageMemory*>(handle); }

int device_opened(void* handle, void* device) { return memory_of(handle)->Opened(device); }
int device_closing(void*, void*) { return 0; }
int device_closed(void* handle, void* device) { return memory_of(handle)->Closed(device); }
int device_resizing(void* handle, void*, int width, int height, int, unsigned int) {
  return memory_of(handle)->Resizing(width, height);
}
int device_resized(void* handle, void* device, int width, int height, int raster,
                   unsigned int format, unsigned char* pixels) {
  return memory_of(handle)->Resized(device, {width, height, raster, format, pixels});
}
int device_synced(void*, void*) { return 0; }
int page_finished(void* handle, void* device, int, int) {
  return memory_of(handle)->PageFinished(device);
}
void* allocate_shared(void* handle, void*, size_t length) {
  return memory_of(handle)->Allocate(length);
}
int free_shared(void* handle, void*, void* address) {
  memory_of(handle)->Free(address);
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
void* display_handle() { return &s_pageMemory; }
bool take_own_page_memory() { return s_pageMemory.TakeOwn(); }
void announce_device() { s_pageMemory.Announce(); }
void number_pages(int32_t first, int32_t last) { s_pageMemory.NumberPages(first, last); }
int32_t last_page_finished() { return s_pageMemory.LastFinished(); }
int32_t last_page_wanted() { return s_pageMemory.LastWanted(); }

}  // namespace gsdll_worker
