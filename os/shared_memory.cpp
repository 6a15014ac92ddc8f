/*
 * Creates, seals and maps memfd memory, with separate owners for the descriptor and for each
 * mapped range. A mapping therefore stays usable after its SharedMemory is gone. The length is
 * asked of the kernel on each call, so it also holds for received descriptors.
 */
#include "os/shared_memory.h"

#include <sys/mman.h>
#include <sys/stat.h>

#include <utility>

namespace os {

Mapping::Mapping(Mapping&& other) noexcept : fAddress(other.fAddress), fLength(other.fLength) {
  // Without this, both objects would unmap the same range.
  other.Release();
}

Mapping& Mapping::operator=(Mapping&& other) noexcept {
  if (this != &other) {
    Reset();
    fAddress = other.fAddress;
    fLength = other.fLength;
    other.Release();
  }
  return *this;
}

void Mapping::Reset() {
  if (fAddress != nullptr) munmap(fAddress, fLength);
  Release();
}

SharedMemory SharedMemory::Create(const char* name, size_t length) {
  UniqueFd fd(memfd_create(name, MFD_CLOEXEC | MFD_ALLOW_SEALING));
  if (!fd.Valid() || ftruncate(fd.Get(), (off_t)length) != 0) return SharedMemory();
  return SharedMemory(std::move(fd));
}

size_t SharedMemory::Length() const {
  struct stat status;
  if (!Valid() || fstat(fFd.Get(), &status) != 0 || status.st_size < 0) return 0;
  return (size_t)status.st_size;
}

bool SharedMemory::AddSeals(unsigned int seals) const {
  return Valid() && fcntl(fFd.Get(), F_ADD_SEALS, seals) == 0;
}

bool SharedMemory::HasSeals(unsigned int seals) const {
  int present = Valid() ? fcntl(fFd.Get(), F_GET_SEALS) : -1;
  // Each requested seal must be present; extra ones do not matter.
  return present >= 0 && ((unsigned int)present & seals) == seals;
}

Mapping SharedMemory::Map(int protection, void* address) const {
  size_t length = Length();
  if (length == 0) return Mapping();
  // MAP_FIXED replaces what was mapped at the address, so the Mapping that held that range must be
  // Released; its Reset would unmap the new memory.
  int flags = MAP_SHARED | (address != nullptr ? MAP_FIXED : 0);
  void* mapped = mmap(address, length, protection, flags, fFd.Get(), 0);
  return mapped != MAP_FAILED ? Mapping(mapped, length) : Mapping();
}

}  // namespace os
