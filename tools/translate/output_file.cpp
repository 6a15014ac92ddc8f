#include "output_file.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/random.h>
#include <unistd.h>

#include "interrupt_cleanup.h"
#include "standard_stream.h"

namespace {

// The new file is hidden and its name short, so it fits whatever OUT's name is; it carries
// the writer's process id, so a batch can remove what a crashed worker left.
constexpr char kTemporaryPrefix[] = ".translate-";
constexpr char kNameCharacters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr size_t kRandomCharacters = 10;
constexpr int kCreateAttempts = 100;
constexpr mode_t kNewFileMode = 0666;  // narrowed by the umask, as any new file is
constexpr mode_t kPermissionBits = 0777;

status_t last_error() { return status_from_errno(errno); }

std::string directory_of(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string random_leaf() {
  uint8 bytes[kRandomCharacters];
  if (getrandom(bytes, sizeof(bytes), 0) != (ssize_t)sizeof(bytes)) {
    for (size_t i = 0; i < kRandomCharacters; i++) bytes[i] = (uint8)(rand() >> 7);
  }
  std::string leaf = temporary_prefix(getpid());
  for (uint8 byte : bytes) leaf += kNameCharacters[byte % (sizeof(kNameCharacters) - 1)];
  return leaf;
}

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

std::string temporary_prefix(pid_t writer) {
  return kTemporaryPrefix + std::to_string(writer) + "-";
}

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
  // Never wider than the file it replaces while it is being written.
  mode_t mode = fReplacing ? (fOld.st_mode & kPermissionBits) : kNewFileMode;
  for (int attempt = 0; attempt < kCreateAttempts; attempt++) {
    std::string candidate = directory + "/" + random_leaf();
    int fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0) {
      fTemporary = candidate;
      remove_on_interrupt(fTemporary.c_str());
      return Adopt(fd);
    }
    if (errno != EEXIST) return last_error();
  }
  return B_FILE_EXISTS;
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
  if (status_t closed = CloseFile(); status == B_OK) status = closed;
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

void OutputFile::Discard() {
  CloseFile();
  if (!fTemporary.empty()) unlink(fTemporary.c_str());
  if (!fTemporary.empty()) forget_on_interrupt();
  fTemporary.clear();
}
