// A temporary directory of one interpreter instance: the only place where a document may read
// and write, made afresh for each instance and removed with everything in it.
#ifndef ORVENT_GSDLL_PRIVATE_DIR_H
#define ORVENT_GSDLL_PRIVATE_DIR_H

#include <limits.h>
#include <stdint.h>

namespace gsdll {

struct PrivateDir {
  char path[PATH_MAX] = "";
};

// Makes the directory inside $TMPDIR (when it is an absolute path), else inside /tmp.
bool make_private_dir(PrivateDir* dir);

// Removes the directory and all it holds, without following links; nothing when none was made.
void remove_private_dir(PrivateDir* dir);

// The bytes the files below `path` take on disk, without following links.
uint64_t bytes_below(const char* path);

}  // namespace gsdll

#endif
