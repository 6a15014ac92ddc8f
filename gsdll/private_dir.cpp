/*
 * Makes, measures and removes a directory named by a PrivateDir, whose path is empty exactly while
 * there is nothing to remove. Measuring walks down by open descriptors, each level opened relative
 * to its parent, and adds up what regular files occupy.
 */
#include "gsdll/private_dir.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "gsdll/remove_tree.h"

namespace gsdll {

namespace {

constexpr char kFallbackParent[] = "/tmp";
constexpr char kLeafTemplate[] = "orvent-gs-XXXXXX";
// A document cannot make directories; the depth only bounds a walk that finds some anyway.
constexpr int kDeepest = 16;

// The bytes of the files in the directory open at `directory` (taken over), and below it, on
// that one file system, without following links.
void measure_directory(int directory, const char* path, int depth, uint64_t* bytes) {
  // On success the listing owns the descriptor and closedir closes it; on failure it is still open
  // and has to be closed here.
  DIR* listing = fdopendir(directory);
  if (listing == nullptr) {
    close(directory);
    return;
  }
  struct stat own;
  dev_t device = fstat(directory, &own) == 0 ? own.st_dev : 0;
  while (struct dirent* entry = readdir(listing)) {
    const char* name = entry->d_name;
    if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0) continue;
    struct stat status;
    // An entry may vanish between readdir and this call, and is then passed over.
    if (fstatat(directory, name, &status, AT_SYMLINK_NOFOLLOW) != 0 || status.st_dev != device)
      continue;
    char child[PATH_MAX];
    int length = snprintf(child, sizeof(child), "%s/%s", path, name);
    if (length < 0 || length >= (int)sizeof(child)) continue;
    // st_blocks counts units of 512 bytes whatever the file system's block size, so a sparse file
    // counts for what it occupies: 8 blocks make 4096 bytes.
    if (S_ISREG(status.st_mode)) {
      *bytes += (uint64_t)status.st_blocks * 512;
    } else if (S_ISDIR(status.st_mode) && depth < kDeepest) {
      // O_NOFOLLOW again, since the name may have become a link after its status was read.
      int below = openat(directory, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (below >= 0) measure_directory(below, child, depth + 1, bytes);
    }
  }
  closedir(listing);
}

}  // namespace

bool make_private_dir(PrivateDir* dir) {
  const char* parent = getenv("TMPDIR");
  if (parent == nullptr || parent[0] != '/') parent = kFallbackParent;
  int length = snprintf(dir->path, sizeof(dir->path), "%s/%s", parent, kLeafTemplate);
  // mkdtemp writes the chosen name over the X's in place, so the path then names the real
  // directory.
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

uint64_t bytes_below(const char* path) {
  uint64_t bytes = 0;
  int directory = open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (directory >= 0) measure_directory(directory, path, 0, &bytes);
  return bytes;
}

}  // namespace gsdll
