/*
 * Records a conversion's bytes up to a cap, and tests whether a stopped copy can serve a request.
 */
#include "gsdll/waiting_copy.h"

#include "os/clock.h"

namespace gsdll {

void FedBytes::Append(const char* bytes, size_t length) {
  if (fOverflowed) return;
  // The size never exceeds the cap, so this subtraction cannot wrap, as adding `length` could.
  if (length > kMostKeptBytes - fBytes.size()) {
    fOverflowed = true;
    // Swapping frees the memory; clear() may keep the capacity.
    std::string().swap(fBytes);
    return;
  }
  fBytes.append(bytes, length);
}

void FedBytes::Truncate(size_t length) {
  // Only shrinks: a longer resize would append zero bytes never fed.
  if (length < fBytes.size()) fBytes.resize(length);
}

bool goes_on_to(WaitingCopy* waiting, const PageRequest& request) {
  return request.firstPage == waiting->nextPage &&
         request.resolution == waiting->request.resolution &&
         request.pageWidth == waiting->request.pageWidth &&
         request.pageHeight == waiting->request.pageHeight &&
         os::monotonic_ms() < waiting->until && !waiting->copy.Ended();
}

}  // namespace gsdll
