// The worker's namespaces and its private tmpfs. The user namespace is what lets an ordinary
// user do the rest: its creator holds every capability in it, CAP_SYS_ADMIN for the mount
// namespace among them, and keeps them across fork, so a template's copy can mount too.
#include <fcntl.h>
#include <linux/capability.h>
#include <sched.h>
#include <stdio.h>
#include <string.h>
#include <sys/mount.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "gsdll/worker/confinement_layers.h"

namespace gsdll_worker::layers {

namespace {

constexpr int kNamespaceFlags = CLONE_NEWUSER | CLONE_NEWNS | CLONE_NEWNET;
// A temporary directory holds files only: no device or set-uid file in it means anything, and
// nothing in it runs. Its root is for this user alone.
constexpr char kTmpfsOptions[] = "size=%llu,nr_inodes=%llu,mode=0700";

bool write_text(const char* path, const char* text) {
  int fd = open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  size_t length = strlen(text);
  bool written = write(fd, text, length) == (ssize_t)length;
  return close(fd) == 0 && written;
}

// The outside ids, each mapped to itself, so that files keep their owner as the host sees
// it. setgroups must be denied before an unprivileged process may write its gid_map.
bool map_ids(uid_t uid, gid_t gid) {
  char line[64];
  if (!write_text("/proc/self/setgroups", "deny")) return false;
  snprintf(line, sizeof(line), "%u %u 1\n", (unsigned)uid, (unsigned)uid);
  if (!write_text("/proc/self/uid_map", line)) return false;
  snprintf(line, sizeof(line), "%u %u 1\n", (unsigned)gid, (unsigned)gid);
  return write_text("/proc/self/gid_map", line);
}

}  // namespace

const unsigned long kTmpfsMountFlags = MS_NOSUID | MS_NODEV | MS_NOEXEC;

bool enter_namespaces() {
  uid_t uid = getuid();
  gid_t gid = getgid();
  if (unshare(kNamespaceFlags) != 0) return false;
  // A mount made in here must never reach the host's namespace, whatever the propagation
  // of the mounts copied into it (a root user's are shared).
  // The source and type are not read for a change of propagation; given, for tools that
  // check what a call points to (valgrind).
  return map_ids(uid, gid) && mount("none", "/", "none", MS_REC | MS_PRIVATE, nullptr) == 0;
}

bool mount_private_tmpfs(const char* path, uint64_t bytes, uint64_t inodes) {
  char options[96];
  snprintf(options, sizeof(options), kTmpfsOptions, (unsigned long long)bytes,
           (unsigned long long)inodes);
  // The mounts copied from a private one are private: the new tmpfs stays in here.
  if (unshare(CLONE_NEWNS) != 0) return false;
  return mount("tmpfs", path, "tmpfs", kTmpfsMountFlags, options) == 0;
}

bool drop_capabilities() {
  __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct none[_LINUX_CAPABILITY_U32S_3] = {};
  return syscall(SYS_capset, &header, none) == 0;
}

}  // namespace gsdll_worker::layers
