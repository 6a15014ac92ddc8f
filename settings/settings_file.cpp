#include "settings/settings_file.h"

#include <ctype.h>
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <FindDirectory.h>

#include "translator/identity.h"

namespace {

constexpr char kFileName[] = "Orvent_Settings";
constexpr char kFallbackDirectory[] = "/tmp";
constexpr size_t kLineBuffer = 1024;
constexpr size_t kKeyLength = 31;

constexpr char kHeaderLine[] = "# Orvent settings - " ORVENT_MAKER " (" ORVENT_ADDRESS ")\n";

bool is_key_char(char c) { return isalnum((unsigned char)c) || c == '_'; }

// "%d": blanks, a sign, digits; the rest is ignored. Out of range is no number.
bool scan_int(const char* text, int32* value) {
  char* end;
  errno = 0;
  long number = strtol(text, &end, 10);
  if (end == text || errno == ERANGE || number < INT32_MIN || number > INT32_MAX) return false;
  *value = (int32)number;
  return true;
}

// "%f,%f": the comma right behind the first number, blanks allowed before the second. Each
// number read is stored at once, so a good first number stays when the second is bad.
int scan_point(const char* text, BPoint* point) {
  char* end;
  float x = strtof(text, &end);
  if (end == text) return 0;
  point->x = x;
  if (*end != ',') return 1;
  const char* second = end + 1;
  float y = strtof(second, &end);
  if (end == second) return 1;
  point->y = y;
  return 2;
}

void apply_window_origin(const char* value, EPSSettings* settings) {
  if (scan_point(value, &settings->window_origin) != 2)
    fprintf(stderr, "Illegal window origin in Orvent settings: %s\n", value);
}

void apply_resample(const char* value, EPSSettings* settings) {
  int32 number;
  if (scan_int(value, &number) && (number == 0 || number == 2 || number == 4)) {
    settings->resample = number;
    return;
  }
  settings->resample = 0;
  fprintf(stderr, "Illegal anti-alias resample size in Orvent settings: %s\n", value);
}

void apply_text_only(const char* value, EPSSettings* settings) {
  int32 number;
  if (scan_int(value, &number) && (number == 0 || number == 1)) {
    settings->text_only = number;
    return;
  }
  settings->text_only = 0;
  fprintf(stderr, "Illegal anti-alias type in Orvent settings: %s\n", value);
}

struct SettingKey {
  const char* name;
  void (*apply)(const char* value, EPSSettings* settings);
};

constexpr SettingKey kKeys[] = {
    {"window_origin", apply_window_origin},
    {"resample", apply_resample},
    {"text_only", apply_text_only},
};

void read_line(char* line, EPSSettings* settings) {
  while (isspace((unsigned char)*line)) line++;
  if (*line == '\0' || *line == '#') return;
  char key[kKeyLength + 1];
  size_t length = 0;
  while (length < kKeyLength && is_key_char(line[length])) {
    key[length] = line[length];
    length++;
  }
  key[length] = '\0';
  // A key must be followed, after optional blanks, by an "=" somewhere on its line.
  const char* equals = strchr(line, '=');
  if (length == 0 || equals == nullptr) {
    fprintf(stderr, "Strange Orvent settings line: %s\n", line);
    return;
  }
  for (const SettingKey& known : kKeys)
    if (strcmp(key, known.name) == 0) {
      known.apply(equals + 1, settings);
      return;
    }
  fprintf(stderr, "Unknown Orvent setting: %s\n", key);
}

}  // namespace

status_t settings_file_path(BPath* path, bool* shared) {
  BPath directory;
  *shared = find_directory(B_USER_SETTINGS_DIRECTORY, &directory) != B_OK;
  return path->SetTo(*shared ? kFallbackDirectory : directory.Path(), kFileName);
}

void read_settings(FILE* file, EPSSettings* settings) {
  char line[kLineBuffer];
  while (fgets(line, sizeof(line), file) != nullptr) read_line(line, settings);
}

void load_settings_file(const char* path, bool shared, EPSSettings* settings) {
  // In a directory that others may write, a planted link is not followed.
  int fd = open(path, O_RDONLY | O_CLOEXEC | (shared ? O_NOFOLLOW : 0));
  if (fd < 0) return;
  FILE* file = fdopen(fd, "r");
  if (file == nullptr) {
    close(fd);
    return;
  }
  read_settings(file, settings);
  fclose(file);
}

status_t save_settings_file(const char* path, const EPSSettings& settings) {
  char temporary[B_PATH_NAME_LENGTH];
  if (snprintf(temporary, sizeof(temporary), "%s.XXXXXX", path) >= (int)sizeof(temporary))
    return B_NAME_TOO_LONG;
  // mkstemp creates a new file and never follows a link; the rename replaces the old name.
  int fd = mkstemp(temporary);
  if (fd < 0) return status_from_errno(errno);
  mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  FILE* file = fdopen(fd, "w");
  if (file == nullptr) {
    close(fd);
    unlink(temporary);
    return B_NO_MEMORY;
  }
  fputs(kHeaderLine, file);
  fprintf(file, "window_origin = %g,%g\n", (double)settings.window_origin.x,
          (double)settings.window_origin.y);
  fprintf(file, "resample = %d\n", (int)settings.resample);
  fprintf(file, "text_only = %d\n", (int)settings.text_only);
  bool written = fflush(file) == 0 && fsync(fileno(file)) == 0;
  written = fclose(file) == 0 && written;
  if (!written || rename(temporary, path) != 0) {
    status_t status = status_from_errno(errno);
    unlink(temporary);
    return status;
  }
  return B_OK;
}
