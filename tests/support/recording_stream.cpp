/*
 * Passes calls on to the memory stream unless told to fail them; a write is recorded before that
 * check, while a read is counted only when it goes ahead.
 */
#include "support/recording_stream.h"

namespace orvent_test {

ssize_t RecordingStream::Write(const void* buffer, size_t size) {
  fWrites.push_back(size);
  if (fFailWrite != 0 && fWrites.size() == fFailWrite) return fFailWriteStatus;
  return BMallocIO::Write(buffer, size);
}

ssize_t RecordingStream::Read(void* buffer, size_t size) {
  if (fFailReadsAfter >= 0 && (long)fReads >= fFailReadsAfter) return fFailReadStatus;
  fReads++;
  return BMallocIO::Read(buffer, size);
}

status_t RecordingStream::SetSize(off_t size) {
  if (fSetSizeStatus != B_OK) return fSetSizeStatus;
  return BMallocIO::SetSize(size);
}

}  // namespace orvent_test
