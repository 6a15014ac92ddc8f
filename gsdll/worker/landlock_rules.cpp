// The file system a worker sees under Landlock. The paths are what Ghostscript and the
// libraries it uses open while they start and render (strace -f -e trace=file of the worker
// on every document of the shared corpus, and on one that asks fontconfig for a font), with
// the places its search path names that Debian may fill. Landlock checks a path as opened,
// after links: Ghostscript's resource links into /usr/share/poppler, /usr/share/fonts and
// /usr/share/color need those places too. Nothing of a user's home is in it: fontconfig's
// per-user configuration and cache are refused, and so cannot change a page.
#include <fcntl.h>
#include <linux/landlock.h>
#include <stddef.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "gsdll/worker/confinement_layers.h"

// Rights of later ABIs than the system's headers know (Debian 12's know 2).
#ifndef LANDLOCK_ACCESS_FS_TRUNCATE
#define LANDLOCK_ACCESS_FS_TRUNCATE (1ULL << 14)
#endif
#ifndef LANDLOCK_ACCESS_FS_IOCTL_DEV
#define LANDLOCK_ACCESS_FS_IOCTL_DEV (1ULL << 15)
#endif
#ifndef LANDLOCK_ACCESS_NET_BIND_TCP
#define LANDLOCK_ACCESS_NET_BIND_TCP (1ULL << 0)
#define LANDLOCK_ACCESS_NET_CONNECT_TCP (1ULL << 1)
#endif
#ifndef LANDLOCK_SCOPE_ABSTRACT_UNIX_SOCKET
#define LANDLOCK_SCOPE_ABSTRACT_UNIX_SOCKET (1ULL << 0)
#define LANDLOCK_SCOPE_SIGNAL (1ULL << 1)
#endif

namespace gsdll_worker::layers {

namespace {

constexpr uint64_t kRead = LANDLOCK_ACCESS_FS_READ_FILE | LANDLOCK_ACCESS_FS_READ_DIR;
// A library is mapped with PROT_EXEC, which Landlock checks as execute.
constexpr uint64_t kLibrary = LANDLOCK_ACCESS_FS_READ_FILE | LANDLOCK_ACCESS_FS_EXECUTE;
// Files made, written, truncated and removed; no directories, links, sockets or devices.
constexpr uint64_t kTemporary = kRead | LANDLOCK_ACCESS_FS_WRITE_FILE |
                                LANDLOCK_ACCESS_FS_MAKE_REG | LANDLOCK_ACCESS_FS_REMOVE_FILE |
                                LANDLOCK_ACCESS_FS_TRUNCATE;
// The rights a rule on a file, not a directory, may carry.
constexpr uint64_t kFileRights = LANDLOCK_ACCESS_FS_READ_FILE | LANDLOCK_ACCESS_FS_WRITE_FILE |
                                 LANDLOCK_ACCESS_FS_EXECUTE | LANDLOCK_ACCESS_FS_TRUNCATE |
                                 LANDLOCK_ACCESS_FS_IOCTL_DEV;

struct AllowedPath {
  const char* path;
  uint64_t access;
};

constexpr AllowedPath kAllowedPaths[] = {
    {"/usr/share/ghostscript", kRead},       // init files, resources, fonts
    {"/var/lib/ghostscript", kRead},         // Debian's Fontmap, cidfmap, CMap links
    {"/usr/local/lib/ghostscript", kRead},   // in the interpreter's search path
    {"/usr/share/cups/fonts", kRead},        // in the interpreter's search path
    {"/usr/share/poppler", kRead},           // the CMaps the resource links point to
    {"/usr/share/color", kRead},             // the ICC profiles the resource links point to
    {"/usr/share/fonts", kRead},             // fonts: the resource links, and fontconfig's
    {"/usr/local/share/fonts", kRead},       // fontconfig's
    {"/etc/fonts", kRead},                   // fontconfig's configuration, the system's only
    {"/usr/share/fontconfig", kRead},        // what /etc/fonts/conf.d links to
    {"/var/cache/fontconfig", kRead},        // fontconfig's cache
    {"/etc/papersize", kRead},               // libpaper
    {"/etc/localtime", kRead},               // the time zone, a link into /usr/share/zoneinfo
    {"/etc/ld.so.cache", kRead},             // the loader, for a library loaded late
    {"/usr/lib", kLibrary},
    {"/usr/lib64", kLibrary},
    {"/lib", kLibrary},  // the same as /usr/lib where /usr is merged, as on Debian 12
    {"/lib64", kLibrary},
};

// landlock_ruleset_attr as of ABI 6; a kernel is told only the fields of its own ABI.
struct RulesetAttributes {
  uint64_t handledAccessFs;
  uint64_t handledAccessNet;  // ABI 4
  uint64_t scoped;            // ABI 6
};

uint64_t handled_file_system_access(int abi) {
  uint64_t rights = LANDLOCK_ACCESS_FS_EXECUTE | LANDLOCK_ACCESS_FS_WRITE_FILE |
                    LANDLOCK_ACCESS_FS_READ_FILE | LANDLOCK_ACCESS_FS_READ_DIR |
                    LANDLOCK_ACCESS_FS_REMOVE_DIR | LANDLOCK_ACCESS_FS_REMOVE_FILE |
                    LANDLOCK_ACCESS_FS_MAKE_CHAR | LANDLOCK_ACCESS_FS_MAKE_DIR |
                    LANDLOCK_ACCESS_FS_MAKE_REG | LANDLOCK_ACCESS_FS_MAKE_SOCK |
                    LANDLOCK_ACCESS_FS_MAKE_FIFO | LANDLOCK_ACCESS_FS_MAKE_BLOCK |
                    LANDLOCK_ACCESS_FS_MAKE_SYM;
  if (abi >= 2) rights |= LANDLOCK_ACCESS_FS_REFER;
  if (abi >= 3) rights |= LANDLOCK_ACCESS_FS_TRUNCATE;
  if (abi >= 5) rights |= LANDLOCK_ACCESS_FS_IOCTL_DEV;
  return rights;
}

int create_ruleset(int abi) {
  RulesetAttributes attributes = {handled_file_system_access(abi), 0, 0};
  size_t size = sizeof(attributes.handledAccessFs);
  if (abi >= 4) {
    // No rule allows any port: every TCP bind and connect is refused.
    attributes.handledAccessNet = LANDLOCK_ACCESS_NET_BIND_TCP | LANDLOCK_ACCESS_NET_CONNECT_TCP;
    size = offsetof(RulesetAttributes, scoped);
  }
  if (abi >= 6) {
    attributes.scoped = LANDLOCK_SCOPE_ABSTRACT_UNIX_SOCKET | LANDLOCK_SCOPE_SIGNAL;
    size = sizeof(attributes);
  }
  return (int)syscall(SYS_landlock_create_ruleset, &attributes, size, 0);
}

// The rule for what is open at `fd`: a directory and what lies beneath it, or one file.
bool allow_open(int ruleset, int fd, uint64_t access, uint64_t handled) {
  struct stat status;
  if (fstat(fd, &status) != 0) return false;
  landlock_path_beneath_attr rule = {};
  rule.allowed_access = access & handled & (S_ISDIR(status.st_mode) ? ~0ULL : kFileRights);
  rule.parent_fd = fd;
  return syscall(SYS_landlock_add_rule, ruleset, LANDLOCK_RULE_PATH_BENEATH, &rule, 0) == 0;
}

// A path that cannot be opened is no error: the list holds places some systems lack, and
// what this user cannot open the interpreter could not read anyway.
bool allow(int ruleset, const char* path, uint64_t access, uint64_t handled) {
  int fd = open(path, O_PATH | O_CLOEXEC);
  if (fd < 0) return true;
  bool added = allow_open(ruleset, fd, access, handled);
  close(fd);
  return added;
}

}  // namespace

int landlock_abi() {
  long abi = syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
  return abi > 0 ? (int)abi : 0;
}

bool restrict_file_system(const char* tempDir, int document, int abi) {
  int ruleset = create_ruleset(abi);
  if (ruleset < 0) return false;
  uint64_t handled = handled_file_system_access(abi);
  bool allowed = true;
  for (const AllowedPath& entry : kAllowedPaths)
    allowed = allow(ruleset, entry.path, entry.access, handled) && allowed;
  // The temporary directory must be there: without it the interpreter could write nowhere.
  allowed = allowed && access(tempDir, F_OK) == 0 && allow(ruleset, tempDir, kTemporary, handled);
  // The document the host handed as a file, wherever it lies, or the memory it was spooled
  // into: the interpreter reopens it through its /proc/self/fd path, which Landlock checks as
  // the file itself.
  if (document >= 0) allowed = allowed && allow_open(ruleset, document, LANDLOCK_ACCESS_FS_READ_FILE, handled);
  bool restricted = allowed && prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
                    syscall(SYS_landlock_restrict_self, ruleset, 0) == 0;
  close(ruleset);
  return restricted;
}

}  // namespace gsdll_worker::layers
