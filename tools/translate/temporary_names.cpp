/*
 * Makes hidden names that carry their writer's process id, and removes leftovers by reading that
 * id back. Both removers share one directory scan, which unlinks an entry only if its name parses,
 * its writer is the one sought or is gone, and it is this user's regular file. new_temporary_leaf
 * and writer_of must agree on the prefix, the length and the characters, or leftovers go
 * unrecognised.
 */
#include "temporary_names.h"

#include <ctype.h>
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kPrefix[] = ".translate-";
constexpr char kNameCharacters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr size_t kRandomCharacters = 10;
// Free to serve as a marker, since a writer read from a name is above 0.
constexpr pid_t kAnyGoneWriter = 0;

// The writer in a name made by new_temporary_leaf, or 0 when `name` is not one.
pid_t writer_of(const char* name) {
  size_t prefixLength = strlen(kPrefix);
  if (strncmp(name, kPrefix, prefixLength) != 0) return 0;
  const char* digits = name + prefixLength;
  // strtol would also accept leading blanks or a sign, so the id has to start with a digit.
  if (!isdigit((unsigned char)*digits)) return 0;
  char* end;
  errno = 0;
  long writer = strtol(digits, &end, 10);
  // ".translate-812-aB3dE5gH7j" passes with writer 812, its end pointing at the second hyphen.
  if (errno != 0 || writer <= 0 || writer > INT_MAX || *end != '-') return 0;
  const char* random = end + 1;
  if (strlen(random) != kRandomCharacters) return 0;
  for (const char* c = random; *c != '\0'; c++)
    if (!isalnum((unsigned char)*c)) return 0;
  return (pid_t)writer;
}

// Signal 0 only tests for the process. Failing with EPERM means it exists but belongs to someone
// else, so ESRCH alone counts as gone.
bool is_gone(pid_t process) { return kill(process, 0) != 0 && errno == ESRCH; }

bool is_own_regular_file(int directory, const char* name) {
  struct stat info;
  return fstatat(directory, name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode) &&
         info.st_uid == geteuid();
}

// `writer` kAnyGoneWriter: every writer whose process is gone.
void remove_temporaries(const char* path, pid_t writer) {
  int directory = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory < 0) return;
  // From here the stream owns the descriptor and closedir closes both; only a failure leaves it to
  // be closed by hand.
  DIR* entries = fdopendir(directory);
  if (entries == nullptr) {
    close(directory);
    return;
  }
  while (dirent* entry = readdir(entries)) {
    pid_t named = writer_of(entry->d_name);
    if (named == 0) continue;
    bool ended = writer == kAnyGoneWriter ? is_gone(named) : named == writer;
    if (ended && is_own_regular_file(directory, entry->d_name))
      unlinkat(directory, entry->d_name, 0);
  }
  closedir(entries);
}

}  // namespace

std::string new_temporary_leaf() {
  unsigned char bytes[kRandomCharacters];
  if (getrandom(bytes, sizeof(bytes), 0) != (ssize_t)sizeof(bytes)) {
    for (size_t i = 0; i < kRandomCharacters; i++) bytes[i] = (unsigned char)(rand() >> 7);
  }
  std::string leaf = kPrefix + std::to_string(getpid()) + "-";
  // The - 1 keeps the array's NUL out of reach: byte 64 gives 64 % 62 = 2, the letter c.
  for (unsigned char byte : bytes) leaf += kNameCharacters[byte % (sizeof(kNameCharacters) - 1)];
  return leaf;
}

void remove_temporaries_of(pid_t writer, const char* directory) {
  // A 0 would reach the scan as kAnyGoneWriter and widen it to every gone writer. The scan does
  // not check that a named writer has ended; the caller must know.
  if (writer > 0) remove_temporaries(directory, writer);
}

void remove_stale_temporaries(const char* directory) {
  remove_temporaries(directory, kAnyGoneWriter);
}
