#include "gsdll/private_dir.h"

#include <ftw.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

namespace gsdll {

namespace {

constexpr char kFallbackParent[] = "/tmp";
constexpr char kLeafTemplate[] = "orvent-gs-XXXXXX";
constexpr int kOpenDirectories = 16;

int remove_entry(const char* path, const struct stat*, int kind, struct FTW*) {
  if (kind == FTW_DP)
    rmdir(path);
  else
    unlink(path);
  return 0;
}

}  // namespace

bool make_private_dir(PrivateDir* dir) {
  const char* parent = getenv("TMPDIR");
  if (parent == nullptr || parent[0] != '/') parent = kFallbackParent;
  int length = snprintf(dir->path, sizeof(dir->path), "%s/%s", parent, kLeafTemplate);
  if (length < 0 || length >= (int)sizeof(dir->path) || mkdtemp(dir->path) == nullptr) {
    dir->path[0] = '\0';
    return false;
  }
  return true;
}

void remove_private_dir(PrivateDir* dir) {
  if (dir->path[0] == '\0') return;
  nftw(dir->path, remove_entry, kOpenDirectories, FTW_DEPTH | FTW_PHYS | FTW_MOUNT);
  dir->path[0] = '\0';
}

}  // namespace gsdll
