#include "support/recording_stream.h"

namespace orvent_test {

ssize_t RecordingStream::Write(const void* buffer, size_t size) {
  writes.push_back(size);
  if (failWrite != 0 && writes.size() == failWrite) return failWriteStatus;
  return BMallocIO::Write(buffer, size);
}

ssize_t RecordingStream::Read(void* buffer, size_t size) {
  if (failReadsAfter >= 0 && (long)reads >= failReadsAfter) return failReadStatus;
  reads++;
  return BMallocIO::Read(buffer, size);
}

status_t RecordingStream::SetSize(off_t size) {
  if (setSizeStatus != B_OK) return setSizeStatus;
  return BMallocIO::SetSize(size);
}

}  // namespace orvent_test
