#include "gsdll/worker_temp_usage.h"

#include <dirent.h>
#include <limits.h>
#include <linux/magic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <set>
#include <utility>

namespace gsdll {

namespace {

constexpr char kProcRoot[] = "/proc/%d/root%s";
constexpr char kProcDescriptors[] = "/proc/%d/fd";
constexpr char kProcDescriptor[] = "/proc/%d/fd/%s";

// Whether `target` (a descriptor's link, "PATH" or "PATH (deleted)") lies below `dir`.
bool below(const char* target, const char* dir) {
  size_t length = strlen(dir);
  while (length > 1 && dir[length - 1] == '/') length--;
  return strncmp(target, dir, length) == 0 && target[length] == '/';
}

}  // namespace

bool worker_temp_space(pid_t worker, const char* tempDir, TempSpace* space) {
  char path[PATH_MAX];
  int length = snprintf(path, sizeof(path), kProcRoot, (int)worker, tempDir);
  if (length <= 0 || length >= (int)sizeof(path)) return false;
  // Its own tmpfs is another file system than the one the adapter sees at that path.
  struct stat theirs, ours;
  struct statfs system;
  if (stat(path, &theirs) != 0 || statfs(path, &system) != 0) return false;
  if (system.f_type != TMPFS_MAGIC) return false;
  if (stat(tempDir, &ours) == 0 && ours.st_dev == theirs.st_dev) return false;
  space->size = (uint64_t)system.f_blocks * (uint64_t)system.f_bsize;
  space->used = (uint64_t)(system.f_blocks - system.f_bfree) * (uint64_t)system.f_bsize;
  return true;
}

uint64_t unlinked_bytes_held_open(pid_t worker, const char* tempDir) {
  char descriptors[64];
  snprintf(descriptors, sizeof(descriptors), kProcDescriptors, (int)worker);
  DIR* listing = opendir(descriptors);
  if (listing == nullptr) return 0;
  std::set<std::pair<dev_t, ino_t>> counted;
  uint64_t bytes = 0;
  while (dirent* entry = readdir(listing)) {
    if (entry->d_name[0] == '.') continue;
    char link[320], target[PATH_MAX];
    snprintf(link, sizeof(link), kProcDescriptor, (int)worker, entry->d_name);
    ssize_t length = readlink(link, target, sizeof(target) - 1);
    if (length <= 0) continue;
    target[length] = '\0';
    // stat follows the descriptor's link to the file itself, named or not; a memfd (the
    // page memory) has no path below the directory.
    struct stat status;
    if (!below(target, tempDir) || stat(link, &status) != 0) continue;
    if (!S_ISREG(status.st_mode) || status.st_nlink != 0) continue;
    if (counted.insert({status.st_dev, status.st_ino}).second)
      bytes += (uint64_t)status.st_blocks * 512;
  }
  closedir(listing);
  return bytes;
}

}  // namespace gsdll
