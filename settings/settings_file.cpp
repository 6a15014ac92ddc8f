#include "settings/settings_file.h"

#include <ctype.h>
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include <FindDirectory.h>

#include "formats/identity.h"
#include "settings/settings_reader.h"

namespace {

constexpr char kFileName[] = "Orvent_Settings";
constexpr char kFallbackDirectory[] = "/tmp";
// The file is a few short lines; one much larger is not a settings file, and is not read.
constexpr off_t kLargestFile = 64 * 1024;
constexpr char kTooLargeMessage[] = "Orvent settings file over 64 KiB, not read: %s\n";
constexpr char kForeignFileMessage[] = "Orvent settings file of another user, not read: %s\n";
constexpr char kNotSavedMessage[] = "Orvent settings not saved to %s: %s\n";
// A save names its file "Orvent_Settings.tmp.PID" only for the rename, so that a later load
// or save can tell the leftover of a writer that was killed in between.
constexpr char kTemporaryInfix[] = ".tmp.";
// The umask is taken off by the kernel, as for any file the user creates.
constexpr mode_t kFileMode = 0666;

constexpr char kHeaderLine[] = "# Orvent settings - " ORVENT_MAKER " (" ORVENT_ADDRESS ")\n";

// The EPS form's line only where it is not the default, so that the file of a user who never
// chose one stays as it was.
std::string settings_text(const EPSSettings& settings) {
  char text[512];
  char level[64] = "";
  if (settings.eps_level != kStartupSettings.eps_level)
    snprintf(level, sizeof(level), "eps_level = %d\n", (int)settings.eps_level);
  snprintf(text, sizeof(text), "%swindow_origin = %g,%g\nresample = %d\n%stext_only = %d\n",
           kHeaderLine, (double)settings.window_origin.x, (double)settings.window_origin.y,
           (int)settings.resample, level, (int)settings.text_only);
  return text;
}

// Opens the directory that holds `path`; `leaf` is the file's name inside it.
int open_parent(const char* path, const char** leaf) {
  const char* slash = strrchr(path, '/');
  *leaf = slash != nullptr ? slash + 1 : path;
  if (slash == nullptr) return open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  std::string directory(path, slash == path ? 1 : (size_t)(slash - path));
  return open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// The process id in the name of a save's temporary file for `leaf`, or 0 when `name` is none.
pid_t temporary_file_writer(const char* name, const char* leaf) {
  size_t leafLength = strlen(leaf), infixLength = strlen(kTemporaryInfix);
  if (strncmp(name, leaf, leafLength) != 0 ||
      strncmp(name + leafLength, kTemporaryInfix, infixLength) != 0)
    return 0;
  const char* digits = name + leafLength + infixLength;
  if (!isdigit((unsigned char)*digits)) return 0;
  char* end;
  errno = 0;
  long pid = strtol(digits, &end, 10);
  return *end == '\0' && errno == 0 && pid <= INT_MAX ? (pid_t)pid : 0;
}

bool is_own_regular_file(int directory, const char* name) {
  struct stat info;
  return fstatat(directory, name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode) &&
         info.st_uid == geteuid();
}

// Removes the temporary files of saves whose writers are gone, the user's own only.
void remove_leftovers(int directory, const char* leaf) {
  int listing = openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* entries = listing >= 0 ? fdopendir(listing) : nullptr;
  if (entries == nullptr) {
    if (listing >= 0) close(listing);
    return;
  }
  while (dirent* entry = readdir(entries)) {
    pid_t writer = temporary_file_writer(entry->d_name, leaf);
    if (writer > 0 && kill(writer, 0) != 0 && errno == ESRCH &&
        is_own_regular_file(directory, entry->d_name))
      unlinkat(directory, entry->d_name, 0);
  }
  closedir(entries);
}

void remove_leftovers_beside(const char* path) {
  const char* leaf;
  int directory = open_parent(path, &leaf);
  if (directory < 0) return;
  remove_leftovers(directory, leaf);
  close(directory);
}

// Up to `size` bytes, fewer only at the end of the file; -1 on a read error.
ssize_t read_up_to(int fd, char* buffer, size_t size) {
  size_t length = 0;
  while (length < size) {
    ssize_t got = read(fd, buffer + length, size - length);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (got == 0) break;
    length += (size_t)got;
  }
  return (ssize_t)length;
}

// The text of an open file that can be the user's settings: a regular file, not too large,
// and in a shared directory the user's own. Anything else is not read.
bool read_settings_text(int fd, const char* path, bool shared, std::string* text) {
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return false;
  if (shared && info.st_uid != geteuid()) {
    fprintf(stderr, kForeignFileMessage, path);
    return false;
  }
  // One byte more than allowed is asked for, since the file may grow after the fstat.
  text->resize(kLargestFile + 1);
  ssize_t length = info.st_size > kLargestFile ? kLargestFile + 1
                                               : read_up_to(fd, text->data(), text->size());
  if (length > kLargestFile) fprintf(stderr, kTooLargeMessage, path);
  if (length < 0 || length > kLargestFile) return false;
  text->resize((size_t)length);
  return true;
}

int write_all(int fd, const std::string& text) {
  for (size_t done = 0; done < text.size();) {
    ssize_t written = write(fd, text.data() + done, text.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return errno;
    done += (size_t)written;
  }
  return fsync(fd) == 0 ? 0 : errno;
}

// The file has no name while it is written, so a killed save leaves nothing; it is named only
// to be renamed. EOPNOTSUPP where the file system (or a missing /proc) cannot do this.
int write_unnamed(int directory, const char* temporary, const std::string& text) {
  int fd = openat(directory, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, kFileMode);
  if (fd < 0) return errno == EISDIR || errno == EOPNOTSUPP ? EOPNOTSUPP : errno;
  int error = write_all(fd, text);
  if (error == 0) {
    char self[64];
    snprintf(self, sizeof(self), "/proc/self/fd/%d", fd);
    if (linkat(AT_FDCWD, self, directory, temporary, AT_SYMLINK_FOLLOW) != 0)
      error = errno == ENOENT ? EOPNOTSUPP : errno;
  }
  if (close(fd) != 0 && error == 0) {
    error = errno;
    unlinkat(directory, temporary, 0);
  }
  return error;
}

// A new file that never follows a link; it is removed again if it cannot be written whole.
int write_named(int directory, const char* temporary, const std::string& text) {
  int fd = openat(directory, temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                  kFileMode);
  if (fd < 0) return errno;
  int error = write_all(fd, text);
  if (close(fd) != 0 && error == 0) error = errno;
  if (error != 0) unlinkat(directory, temporary, 0);
  return error;
}

// Writes `text` beside `leaf` and renames it over `leaf`: the old file stays whole until the
// new one is. 0, or the errno of the step that failed.
int replace_file(int directory, const char* leaf, const std::string& text) {
  char temporary[NAME_MAX + 1];
  if (snprintf(temporary, sizeof(temporary), "%s%s%d", leaf, kTemporaryInfix, (int)getpid()) >=
      (int)sizeof(temporary))
    return ENAMETOOLONG;
  // A file of this name is left from a failed save of this process, or from a dead one that
  // had the same process id.
  if (is_own_regular_file(directory, temporary)) unlinkat(directory, temporary, 0);
  int error = write_unnamed(directory, temporary, text);
  if (error == EOPNOTSUPP) error = write_named(directory, temporary, text);
  if (error != 0) return error;
  if (renameat(directory, temporary, directory, leaf) == 0) return 0;
  error = errno;
  unlinkat(directory, temporary, 0);
  return error;
}

bool belongs_to_another_user(int directory, const char* leaf) {
  struct stat info;
  return fstatat(directory, leaf, &info, AT_SYMLINK_NOFOLLOW) == 0 && info.st_uid != geteuid();
}

}  // namespace

status_t settings_file_path(BPath* path, bool* shared) {
  BPath directory;
  *shared = find_directory(B_USER_SETTINGS_DIRECTORY, &directory) != B_OK;
  return path->SetTo(*shared ? kFallbackDirectory : directory.Path(), kFileName);
}

void load_settings_file(const char* path, bool shared, EPSSettings* settings) {
  remove_leftovers_beside(path);
  // Opening never waits on a FIFO or a device put in the file's place, and in a directory
  // that others may write a planted link is not followed.
  int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (shared ? O_NOFOLLOW : 0));
  if (fd < 0) return;
  std::string text;
  bool readable = read_settings_text(fd, path, shared, &text);
  close(fd);
  if (!readable || text.empty()) return;
  FILE* file = fmemopen(text.data(), text.size(), "r");
  if (file == nullptr) return;
  read_settings(file, settings, stderr);
  fclose(file);
}

status_t save_settings_file(const char* path, bool shared, const EPSSettings& settings) {
  const char* leaf;
  int directory = open_parent(path, &leaf);
  int error = directory < 0 ? errno : 0;
  const char* reason = nullptr;
  if (directory >= 0) {
    remove_leftovers(directory, leaf);
    if (shared && belongs_to_another_user(directory, leaf)) {
      error = EPERM;
      reason = "the file belongs to another user";
    } else {
      error = replace_file(directory, leaf, settings_text(settings));
    }
    close(directory);
  }
  if (error == 0) return B_OK;
  fprintf(stderr, kNotSavedMessage, path, reason != nullptr ? reason : strerror(error));
  return status_from_errno(error);
}
