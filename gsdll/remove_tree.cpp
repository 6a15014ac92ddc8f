/*
 * Walks the tree with nftw, contents before their directory, so that rmdir finds it already
 * emptied.
 */
#include "gsdll/remove_tree.h"

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

namespace gsdll {

namespace {

constexpr int kOpenDirectories = 16;

int remove_entry(const char* path, const struct stat*, int kind, struct FTW*) {
  if (kind == FTW_DP)
    rmdir(path);
  else
    unlink(path);
  // Zero even after a failed removal: any other value would stop the walk.
  return 0;
}

}  // namespace

void remove_tree(const char* path) {
  nftw(path, remove_entry, kOpenDirectories, FTW_DEPTH | FTW_PHYS | FTW_MOUNT);
}

}  // namespace gsdll
