#include "gsdll/worker/work_dir.h"

#include <errno.h>
#include <fcntl.h>
#include <stddef.h>
#include <stdint.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "gsdll/remove_tree.h"

namespace gsdll_worker {

namespace {

// The kernel's directory entry, as getdents64 hands it over.
struct DirectoryEntry {
  uint64_t inode;
  int64_t offset;
  unsigned short length;
  unsigned char type;
  char name[];
};

bool is_dot_or_dot_dot(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

}  // namespace

bool make_work_dir(const char* path) { return mkdir(path, 0700) == 0 || errno == EEXIST; }

void remove_work_dir(const char* path) { gsdll::remove_tree(path); }

void remove_work_dir_from_handler(const char* path) {
  int directory = open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (directory >= 0) {
    alignas(8) char buffer[4096];
    // Removing entries while reading the directory may hide others: read it again from the
    // start until a reading removes nothing.
    for (bool removed = true; removed;) {
      removed = false;
      lseek(directory, 0, SEEK_SET);
      for (long got; (got = syscall(SYS_getdents64, directory, buffer, sizeof(buffer))) > 0;) {
        for (long at = 0; at < got;) {
          const DirectoryEntry* entry = reinterpret_cast<const DirectoryEntry*>(buffer + at);
          if (!is_dot_or_dot_dot(entry->name) && unlinkat(directory, entry->name, 0) == 0)
            removed = true;
          at += entry->length;
        }
      }
    }
    close(directory);
  }
  rmdir(path);
}

}  // namespace gsdll_worker
