#include "gsdll/private_dir.h"

#include <ftw.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "gsdll/remove_tree.h"

namespace gsdll {

namespace {

constexpr char kFallbackParent[] = "/tmp";
constexpr char kLeafTemplate[] = "orvent-gs-XXXXXX";
constexpr int kOpenDirectories = 16;

// nftw has no room for a context: one measure at a time.
uint64_t s_measured = 0;
const char* s_left_out = nullptr;

int measure_entry(const char* path, const struct stat* status, int kind, struct FTW*) {
  if (kind == FTW_F && (s_left_out == nullptr || strcmp(path, s_left_out) != 0))
    s_measured += (uint64_t)status->st_blocks * 512;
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
  remove_tree(dir->path);
  dir->path[0] = '\0';
}

uint64_t bytes_below(const char* path, const char* except) {
  s_measured = 0;
  s_left_out = except != nullptr && except[0] != '\0' ? except : nullptr;
  nftw(path, measure_entry, kOpenDirectories, FTW_PHYS | FTW_MOUNT);
  return s_measured;
}

}  // namespace gsdll
