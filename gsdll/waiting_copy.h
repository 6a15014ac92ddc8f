// A template's copy that delivered the page a conversion asked for and stays stopped at that
// page, so that the next page of the same document costs one page, not the document's start:
// --all-pages, and a viewer paging forward. It serves only a conversion whose bytes, compared
// one by one as they come, are the bytes it was fed, as far as it was fed; any other
// conversion gets a fresh copy. It is kept in its template (template_pool.h), one at most in
// each, for kWaitingCopyMs at most, and ends with the template.
#ifndef ORVENT_GSDLL_WAITING_COPY_H
#define ORVENT_GSDLL_WAITING_COPY_H

#include <limits.h>
#include <stddef.h>
#include <stdint.h>

#include <string>

#include "gsdll/device_options.h"
#include "gsdll/document_file.h"
#include "gsdll/feed_memory.h"
#include "gsdll/protocol.h"
#include "gsdll/worker_process.h"
#include "os/shared_memory.h"

namespace gsdll {

// The bytes a conversion handed its interpreter, kept to be compared with the next
// conversion's. A document longer than this keeps none, and its copy is not kept waiting: the
// host's memory would grow with the document.
constexpr size_t kMostKeptBytes = (size_t)64 << 20;

class FedBytes {
 public:
  void Append(const char* bytes, size_t length);
  // Only the first `length` bytes reached the interpreter.
  void Truncate(size_t length);
  const char* Data() const { return fBytes.data(); }
  size_t Size() const { return fBytes.size(); }
  // False once more than kMostKeptBytes came.
  bool Whole() const { return !fOverflowed; }

 private:
  std::string fBytes;
  bool fOverflowed = false;
};

struct WaitingCopy {
  Worker copy;
  FeedMemory feed;                // the memory it reads its document from
  os::SharedMemory pageMemory;    // its page, as its last size report told it
  SizeReport pageSize{};
  bool deviceOpen = false;
  PageRequest request;            // the resolution and page size it renders at
  int32_t nextPage = 0;           // the page it goes on to
  int32_t documentPages = -1;     // the count a PDF told, -1 for none
  FedBytes fed;                   // what it was fed, the first line included
  bool closed = false;            // the document is in whole (a PDF, or the end was sent)
  bool endSent = false;
  uint32_t slot = 0;              // the feed slot filled next
  bool pdf = false;               // a PDF, which it has whole
  FileIdentity file;              // the PDF's file, where the host handed one
  int64_t until = 0;              // monotonic: ended at this moment
  bool drawing = false;           // it was told to go on to its next page at once
};

// Whether the copy can go on to the page `request` asks for: the page after its own, at the
// same resolution and page size, and it is still there.
bool goes_on_to(WaitingCopy* waiting, const PageRequest& request);

}  // namespace gsdll

#endif
