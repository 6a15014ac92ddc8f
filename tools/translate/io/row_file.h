// Rows of a picture kept in an unnamed temporary file rather than in memory, for a picture
// that must be put together whole before its first row is known (an interlaced PNG). The file
// is in $TMPDIR (or /tmp) and has no name, so it is gone with its descriptor, however the
// process ends.
#ifndef ORVENT_TOOLS_TRANSLATE_IO_ROW_FILE_H
#define ORVENT_TOOLS_TRANSLATE_IO_ROW_FILE_H

#include <SupportDefs.h>

#include "io/read_problem.h"

class RowFile {
 public:
  RowFile() = default;
  ~RowFile();
  RowFile(const RowFile&) = delete;
  RowFile& operator=(const RowFile&) = delete;

  // `rows` rows of `rowSize` bytes, every byte 0.
  status_t Create(uint64 rows, size_t rowSize, ReadProblem* problem);
  status_t ReadRow(uint64 row, uint8* bytes, ReadProblem* problem) const;
  status_t WriteRow(uint64 row, const uint8* bytes, ReadProblem* problem);

 private:
  int fFd = -1;
  size_t fRowSize = 0;
};

#endif
