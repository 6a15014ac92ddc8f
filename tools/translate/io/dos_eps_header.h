// EPS files with the DOS binary header that desktop illustration programs write: four magic
// bytes, then the offset and length of the PostScript section and of a WMF and a TIFF
// preview, each a little-endian 32-bit value, and a checksum.
#ifndef ORVENT_TOOLS_TRANSLATE_IO_DOS_EPS_HEADER_H
#define ORVENT_TOOLS_TRANSLATE_IO_DOS_EPS_HEADER_H

#include <DataIO.h>

#include "io/read_problem.h"

constexpr size_t kDosEpsMagicSize = 4;
constexpr size_t kDosEpsHeaderSize = 30;
bool is_dos_eps_magic(const uint8* head, size_t size);

struct FileSection {
  off_t offset = 0;
  off_t length = 0;
};

// Where the PostScript section lies. A negative status, with the problem said, unless the
// header is whole and the section is not empty and lies inside the file.
status_t read_dos_eps_header(BPositionIO* source, FileSection* postScript, ReadProblem* problem);

#endif
