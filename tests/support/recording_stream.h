// A memory stream that remembers the size of every write and can be told to fail.
#ifndef ORVENT_TESTS_RECORDING_STREAM_H
#define ORVENT_TESTS_RECORDING_STREAM_H

#include <vector>

#include <DataIO.h>

namespace orvent_test {

class RecordingStream : public BMallocIO {
 public:
  ssize_t Write(const void* buffer, size_t size) override;
  ssize_t Read(void* buffer, size_t size) override;
  status_t SetSize(off_t size) override;

  std::vector<size_t> fWrites;
  size_t fReads = 0;
  // Reads after this many succeed no more (answering fFailReadStatus); -1 for never.
  long fFailReadsAfter = -1;
  status_t fFailReadStatus = B_IO_ERROR;
  // Writes (1-based) that answer fFailWriteStatus instead of writing; 0 for none.
  size_t fFailWrite = 0;
  status_t fFailWriteStatus = B_DEVICE_FULL;
  status_t fSetSizeStatus = B_OK;
};

}  // namespace orvent_test

#endif
