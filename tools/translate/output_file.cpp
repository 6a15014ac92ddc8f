#include "output_file.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include "interrupt_cleanup.h"
#include "standard_stream.h"
#include "temporary_names.h"

namespace {

constexpr int kCreateAttempts = 100;
constexpr mode_t kNewFileMode = 0666;  // narrowed by the umask, as any new file is
constexpr mode_t kPermissionBits = 0777;
constexpr char kDescriptorPath[] = "/proc/self/fd/";

status_t last_error() { return status_from_errno(errno); }

std::string directory_of(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::string descriptor_path(int fd) { return kDescriptorPath + std::to_string(fd); }

// What killed writers left beside OUT goes before anything new is put there: once for each
// directory a process writes into (a batch's worker, --all-pages), since it reads the whole
// directory.
void remove_stale_temporaries_once(const std::string& directory) {
  static std::string swept;
  if (directory == swept) return;
  remove_stale_temporaries(directory.c_str());
  swept = directory;
}

// Whether the unnamed file can be given a name: through /proc, which a chroot or a sandbox
// may lack.
bool can_be_linked(int fd) {
  struct stat direct, linked;
  return fstat(fd, &direct) == 0 && stat(descriptor_path(fd).c_str(), &linked) == 0 &&
         same_file(direct, linked);
}

// A new file without a name in `directory`, so that a writer killed at any moment, by SIGKILL
// too, leaves nothing; -1 with EOPNOTSUPP where the file system has no O_TMPFILE (a kernel
// without it opens the directory, and says EISDIR) or the file could not be named later.
int open_unnamed(const std::string& directory, mode_t mode) {
  int fd = open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
  if (fd < 0) {
    if (errno == EISDIR) errno = EOPNOTSUPP;
    return -1;
  }
  if (can_be_linked(fd)) return fd;
  close(fd);
  errno = EOPNOTSUPP;
  return -1;
}

}  // namespace

OutputFile::~OutputFile() { Discard(); }

status_t OutputFile::Refuse(status_t status, const char* refusal) {
  fRefusal = refusal;
  return status;
}

status_t OutputFile::Open(const char* path, int inputDescriptor) {
  fPath = path;
  if (is_standard_stream(path)) return OpenStandardOutput();
  if (status_t status = CheckTarget(inputDescriptor); status != B_OK) return status;
  return fDirect ? OpenDevice() : CreateTemporary();
}

status_t OutputFile::CheckTarget(int inputDescriptor) {
  struct stat target;
  if (lstat(fPath.c_str(), &target) != 0) return errno == ENOENT ? B_OK : last_error();
  struct stat input;
  if (inputDescriptor >= 0 && fstat(inputDescriptor, &input) == 0 && same_file(target, input))
    return Refuse(B_NOT_ALLOWED, "is the input file itself; give another output file");
  // Following it could write wherever someone else pointed the link.
  if (S_ISLNK(target.st_mode))
    return Refuse(B_NOT_ALLOWED, "is a symbolic link, which translate does not write through");
  if (S_ISDIR(target.st_mode)) return B_IS_A_DIRECTORY;
  if (!S_ISREG(target.st_mode)) {
    fDirect = true;
    return B_OK;
  }
  // Replacing a file that may not be written would get round its permissions.
  if (faccessat(AT_FDCWD, fPath.c_str(), W_OK, AT_EACCESS) != 0) return last_error();
  fReplacing = true;
  fOld = target;
  return B_OK;
}

status_t OutputFile::CreateTemporary() {
  std::string directory = directory_of(fPath);
  remove_stale_temporaries_once(directory);
  // Never wider than the file it replaces while it is being written.
  mode_t mode = fReplacing ? (fOld.st_mode & kPermissionBits) : kNewFileMode;
  int fd = open_unnamed(directory, mode);
  if (fd >= 0) {
    fUnnamed = true;
    return Adopt(fd);
  }
  if (errno != EOPNOTSUPP) return last_error();
  for (int attempt = 0; attempt < kCreateAttempts; attempt++) {
    std::string candidate = directory + "/" + new_temporary_leaf();
    fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0) {
      fTemporary = candidate;
      remove_on_interrupt(fTemporary.c_str());
      return Adopt(fd);
    }
    if (errno != EEXIST) return last_error();
  }
  return B_FILE_EXISTS;
}

// A new OUT is the unnamed file linked at OUT's name: it has no other name, ever. One that
// replaces an OUT (or that finds an OUT made meanwhile) is linked at a hidden name of its own
// and renamed over OUT right after, since a link cannot replace; a signal that can be caught
// removes that name, and after SIGKILL the next run in the directory does.
status_t OutputFile::LinkUnnamed() {
  std::string self = descriptor_path(fFd);
  if (!fReplacing) {
    if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, fPath.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      fLinkedAsOut = true;
      return B_OK;
    }
    if (errno != EEXIST) return last_error();
  }
  std::string directory = directory_of(fPath);
  for (int attempt = 0; attempt < kCreateAttempts; attempt++) {
    std::string candidate = directory + "/" + new_temporary_leaf();
    remove_on_interrupt(candidate.c_str());
    if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      fTemporary = candidate;
      return B_OK;
    }
    forget_on_interrupt();
    if (errno != EEXIST) return last_error();
  }
  return B_FILE_EXISTS;
}

// OUT as linked from the unnamed file goes again where its close failed, if it is still ours.
void OutputFile::UnlinkOut(const struct stat& written) {
  struct stat now;
  if (lstat(fPath.c_str(), &now) == 0 && same_file(now, written)) unlink(fPath.c_str());
}

status_t OutputFile::OpenDevice() {
  int fd = open(fPath.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return last_error();
  return Adopt(fd);
}

// The add-on and the interpreter beneath it print to standard output; from here on that goes
// to standard error, and standard output carries the picture alone. Whatever standard output
// is, even a regular file, it is written where it stands and never sized, so that a file
// opened for appending keeps what it held.
status_t OutputFile::OpenStandardOutput() {
  fflush(stdout);
  int fd = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return last_error();
  if (dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
    close(fd);
    return last_error();
  }
  // Line by line, as standard error goes, so the lines keep their order there.
  setvbuf(stdout, nullptr, _IOLBF, 0);
  fDirect = true;
  return Adopt(fd);
}

// The file is closed here, not by BFile, so that a failure that shows only at close is seen.
status_t OutputFile::Adopt(int fd) {
  fFd = fd;
  BPositionIO* target = &fFile;
  if (fDirect) {
    fSequential.SetTo(fd);
    target = &fSequential;
  } else if (status_t status = fFile.SetTo(fd, false); status != B_OK) {
    return status;
  }
  fBuffer = std::make_unique<BBufferIO>(target, kBufferSize, false);
  fLatch = std::make_unique<WriteLatch>(fBuffer.get());
  return B_OK;
}

// What the buffer still holds is dropped with the descriptor: the buffer writes nothing once
// its file is unset.
status_t OutputFile::CloseFile() {
  fFile.Unset();
  fSequential.Unset();
  if (fFd < 0) return B_OK;
  int result = close(fFd);
  fFd = -1;
  return result == 0 ? B_OK : last_error();
}

// As writing in place would have kept them. Where this user may not give the file away, it
// stays this user's, as a file written anew would.
void OutputFile::KeepOldOwnerAndMode() {
  if (!fReplacing) return;
  (void)!fchown(fFd, fOld.st_uid, fOld.st_gid);
  fchmod(fFd, fOld.st_mode & kPermissionBits);
}

status_t OutputFile::Commit() {
  if (!fBuffer) return B_NO_INIT;
  status_t status = fBuffer->Flush();
  if (status == B_OK) status = fLatch->FirstError();
  if (status == B_OK) KeepOldOwnerAndMode();
  struct stat written = {};
  if (status == B_OK && fUnnamed && fstat(fFd, &written) != 0) status = last_error();
  if (status == B_OK && fUnnamed) status = LinkUnnamed();
  if (status_t closed = CloseFile(); status == B_OK) status = closed;
  if (status != B_OK && fLinkedAsOut) UnlinkOut(written);
  if (status == B_OK && !fTemporary.empty() && rename(fTemporary.c_str(), fPath.c_str()) != 0)
    status = last_error();
  if (status != B_OK) {
    Discard();
    return status;
  }
  forget_on_interrupt();
  fTemporary.clear();
  return B_OK;
}

// An unnamed file goes with its descriptor.
void OutputFile::Discard() {
  CloseFile();
  if (!fTemporary.empty()) unlink(fTemporary.c_str());
  if (!fTemporary.empty()) forget_on_interrupt();
  fTemporary.clear();
}
