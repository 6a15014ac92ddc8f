// A picture file as the bitmap stream the add-on reads, made a row at a time while the add-on
// reads it: the 32-byte big-endian header, then opaque B_RGB32 rows. A read behind the row
// last made starts the file's reading again from its first row, so the add-on may rewind and
// read the pixels twice (as the compact EPS forms do) at the cost of a second decoding, and
// the stream holds one row whatever the picture's size.
// A file found damaged or cut short on the way is kept as Problem(), and the add-on is given
// black rows from there to the end rather than a failed read: the host refuses the file by
// that problem once the add-on is done, in its own words, and discards what was made of it.
#ifndef ORVENT_TOOLS_TRANSLATE_IO_DECODED_STREAM_H
#define ORVENT_TOOLS_TRANSLATE_IO_DECODED_STREAM_H

#include <DataIO.h>

#include <memory>

#include "io/picture_rows.h"
#include "io/read_problem.h"

class DecodedStream : public BPositionIO {
 public:
  // `rows` has been opened.
  explicit DecodedStream(std::unique_ptr<PictureRows> rows);
  DecodedStream(const DecodedStream&) = delete;
  DecodedStream& operator=(const DecodedStream&) = delete;

  // B_NO_MEMORY, with the problem said, where not even a row can be had.
  status_t InitCheck(ReadProblem* problem);
  const PictureRows& Rows() const { return *fRows; }
  // What was wrong with the file, where its reading met a fault; the rows from there on are
  // black and nothing made of them may stand.
  const ReadProblem& Problem() const { return fProblem; }

  ssize_t ReadAt(off_t position, void* buffer, size_t size) override;
  ssize_t WriteAt(off_t position, const void* buffer, size_t size) override;
  off_t Seek(off_t position, uint32 seekMode) override;
  off_t Position() const override { return fPosition; }
  status_t GetSize(off_t* size) const override;

 private:
  void MakeRow(uint64 row);
  void StandIn(status_t status);

  std::unique_ptr<PictureRows> fRows;
  std::unique_ptr<uint8[]> fRow;
  uint64 fRowSize;
  uint64 fSize;
  int64 fRowHeld = -1;  // the row in fRow, or -1
  uint64 fNextRow = 0;  // the row the file gives next
  off_t fPosition = 0;
  uint8 fHeader[32];
  ReadProblem fProblem;
};

#endif
