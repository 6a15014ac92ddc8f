// Memory that processes share through a memfd: made and sealed by one, sent to another over
// a socket, mapped by each. Seals are what let a receiver trust it: a memory sealed against
// shrinking cannot be cut short under a reader (which would fault), one sealed against
// writes made after its maker mapped it cannot be written by a receiver.
#ifndef ORVENT_OS_SHARED_MEMORY_H
#define ORVENT_OS_SHARED_MEMORY_H

#include <fcntl.h>
#include <stddef.h>
#include <stdint.h>

#include <utility>

#include "os/unique_fd.h"

namespace os {

// A mapping of one, unmapped when its owner goes.
class Mapping {
 public:
  Mapping() = default;
  Mapping(void* address, size_t length) : fAddress(address), fLength(length) {}
  ~Mapping() { Reset(); }
  Mapping(Mapping&& other) noexcept;
  Mapping& operator=(Mapping&& other) noexcept;
  Mapping(const Mapping&) = delete;
  Mapping& operator=(const Mapping&) = delete;

  bool Valid() const { return fAddress != nullptr; }
  char* Bytes() const { return static_cast<char*>(fAddress); }
  size_t Length() const { return fLength; }
  // Forgets the mapping without unmapping it (it was replaced in place).
  void Release() { fAddress = nullptr, fLength = 0; }
  void Reset();

 private:
  void* fAddress = nullptr;
  size_t fLength = 0;
};

class SharedMemory {
 public:
  SharedMemory() = default;
  // A new memory of `length` bytes, or an invalid one when none can be had.
  static SharedMemory Create(const char* name, size_t length);
  // Memory a peer sent, as it came; check it with HasSeals and Length before trusting it.
  static SharedMemory Received(UniqueFd fd) { return SharedMemory(std::move(fd)); }

  bool Valid() const { return fFd.Valid(); }
  int Fd() const { return fFd.Get(); }
  // Its length, 0 when it cannot be told.
  size_t Length() const;
  bool AddSeals(unsigned int seals) const;
  bool HasSeals(unsigned int seals) const;
  // The whole memory mapped with `protection`, shared with the other mappings of it; at
  // `address` in place of what was mapped there, when one is given. Invalid on failure.
  Mapping Map(int protection, void* address = nullptr) const;

 private:
  explicit SharedMemory(UniqueFd fd) : fFd(std::move(fd)) {}
  UniqueFd fFd;
};

// What a receiver relies on: the length is for good.
constexpr unsigned int kFixedLength = F_SEAL_SHRINK | F_SEAL_GROW;

}  // namespace os

#endif
