/*
 * Finds the PostScript section of an EPS file that starts with a binary header. The header is read
 * from the start of the source, its magic and length are checked, and the section's offset and
 * length are then held against the file's size. The caller's section is written only when every
 * check has passed.
 */
#include "io/dos_eps_header.h"

#include <string.h>

namespace {

constexpr uint8 kMagic[kDosEpsMagicSize] = {0xC5, 0xD0, 0xD3, 0xC6};
constexpr char kFormat[] = "DOS EPS header";
constexpr size_t kPostScriptOffsetAt = 4;
constexpr size_t kPostScriptLengthAt = 8;

// Put together byte by byte, so neither the host's byte order nor the alignment of the pointer
// matters: 1E 00 00 00 gives 30.
uint32 little_endian(const uint8* at) {
  return (uint32)at[0] | (uint32)at[1] << 8 | (uint32)at[2] << 16 | (uint32)at[3] << 24;
}

}  // namespace

bool is_dos_eps_magic(const uint8* head, size_t size) {
  return size >= kDosEpsMagicSize && memcmp(head, kMagic, kDosEpsMagicSize) == 0;
}

status_t read_dos_eps_header(BPositionIO* source, FileSection* postScript, ReadProblem* problem) {
  uint8 header[kDosEpsHeaderSize];
  if (source->Seek(0, SEEK_SET) != 0)
    return problem->Set(B_BAD_DATA, "%s: the file could not be read", kFormat);
  ssize_t got = source->Read(header, sizeof(header));
  if (got < 0) return problem->Set((status_t)got, "%s: the file could not be read", kFormat);
  // Tested before the length, so that a short file of another kind is called not an EPS file, and
  // only one with the right magic is called cut short.
  if (!is_dos_eps_magic(header, (size_t)got))
    return problem->Set(B_BAD_DATA, "%s: not an EPS file with a DOS header", kFormat);
  if ((size_t)got != sizeof(header))
    return problem->Set(B_BAD_DATA, "%s: the file ends inside its header", kFormat);
  off_t size = 0;
  if (status_t status = source->GetSize(&size); status != B_OK)
    return problem->Set(status, "%s: the file's size is not known", kFormat);
  // 64-bit sums of 32-bit values: no overflow.
  uint64 offset = little_endian(header + kPostScriptOffsetAt);
  uint64 length = little_endian(header + kPostScriptLengthAt);
  if (length == 0) return problem->Set(B_BAD_DATA, "%s: the PostScript section is empty", kFormat);
  // A section may end exactly at the file's end: 100 bytes at offset 30 fit a file of 130 bytes
  // but not one of 129.
  if (offset < kDosEpsHeaderSize || offset + length > (uint64)size)
    return problem->Set(B_BAD_DATA,
                        "%s: the PostScript section (%llu bytes at %llu) lies outside the "
                        "file of %lld bytes",
                        kFormat, (unsigned long long)length, (unsigned long long)offset,
                        (long long)size);
  postScript->offset = (off_t)offset;
  postScript->length = (off_t)length;
  return B_OK;
}
