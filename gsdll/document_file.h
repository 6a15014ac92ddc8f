// A PDF the add-on hands as a file, as the interpreter is to have it: a descriptor of the
// adapter's own, opened for reading alone, whatever the host opened the file for, so that
// nothing in the interpreter's process can write the host's file through it.
#ifndef ORVENT_GSDLL_DOCUMENT_FILE_H
#define ORVENT_GSDLL_DOCUMENT_FILE_H

#include "os/unique_fd.h"

namespace gsdll {

// The file open at `fd`, when it is a regular file that begins as a PDF does, opened again
// read-only (through /proc/self/fd; where that cannot be, the descriptor itself when it was
// opened read-only); invalid otherwise. `fd` stays the caller's.
os::UniqueFd read_only_pdf(int fd);

}  // namespace gsdll

#endif
