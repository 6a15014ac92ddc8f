// A file descriptor with one owner: closed when its owner goes, moved rather than copied.
#ifndef ORVENT_OS_UNIQUE_FD_H
#define ORVENT_OS_UNIQUE_FD_H

#include <unistd.h>

namespace os {

class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fFd(fd) {}
  ~UniqueFd() { Reset(); }
  UniqueFd(UniqueFd&& other) noexcept : fFd(other.Release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int Get() const { return fFd; }
  bool Valid() const { return fFd >= 0; }
  // Gives the descriptor up without closing it.
  int Release() {
    int fd = fFd;
    fFd = -1;
    return fd;
  }
  void Reset(int fd = -1) {
    if (fFd >= 0) close(fFd);
    fFd = fd;
  }

 private:
  int fFd = -1;
};

}  // namespace os

#endif
