#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <FindDirectory.h>
#include <Path.h>
#include <image.h>

namespace {

// An environment value that names a directory: set, not empty and absolute.
const char* absolute_env(const char* name) {
  const char* value = getenv(name);
  return value != nullptr && value[0] == '/' ? value : nullptr;
}

status_t copy_path(char* out, int32 length, const char* first, const char* second = "") {
  if (out == nullptr || length <= 0) return B_BAD_VALUE;
  int needed = snprintf(out, (size_t)length, "%s%s", first, second);
  if (needed < 0 || needed >= length) return B_BUFFER_OVERFLOW;
  return B_OK;
}

// The directory that holds this library, so that a build and an install each find the
// libraries that stand beside their kit.
status_t kit_library_directory(char* out, int32 length) {
  return find_image_directory(reinterpret_cast<const void*>(&kit_library_directory), out, length);
}

// Something that exists already counts only when it is a directory: a plain file in its
// place must not pass for the directory asked for.
status_t make_directory(const char* path) {
  if (mkdir(path, 0755) == 0) return B_OK;
  if (errno != EEXIST) return status_from_errno(errno);
  struct stat info;
  if (stat(path, &info) != 0) return status_from_errno(errno);
  return S_ISDIR(info.st_mode) ? B_OK : B_NOT_A_DIRECTORY;
}

status_t make_directories(char* path) {
  for (char* at = path + 1;; at++) {
    if (*at != '/' && *at != '\0') continue;
    char saved = *at;
    *at = '\0';
    status_t status = make_directory(path);
    *at = saved;
    if (status != B_OK) return status;
    if (saved == '\0') return B_OK;
  }
}

}  // namespace

extern "C" status_t find_directory(directory_which which, dev_t, bool create, char* path,
                                   int32 length) {
  status_t status;
  switch (which) {
    case B_USER_DIRECTORY: {
      const char* home = absolute_env("HOME");
      status = home != nullptr ? copy_path(path, length, home) : B_ENTRY_NOT_FOUND;
      break;
    }
    case B_USER_SETTINGS_DIRECTORY: {
      const char* config = absolute_env("XDG_CONFIG_HOME");
      const char* home = absolute_env("HOME");
      if (config != nullptr)
        status = copy_path(path, length, config);
      else if (home != nullptr)
        status = copy_path(path, length, home, "/.config");
      else
        status = B_ENTRY_NOT_FOUND;
      break;
    }
    case B_COMMON_LIB_DIRECTORY: {
      const char* overridden = absolute_env(B_COMMON_LIB_DIRECTORY_ENV);
      status = overridden != nullptr ? copy_path(path, length, overridden)
                                     : kit_library_directory(path, length);
      break;
    }
    case B_COMMON_TEMP_DIRECTORY: {
      const char* temp = absolute_env("TMPDIR");
      status = copy_path(path, length, temp != nullptr ? temp : "/tmp");
      break;
    }
    default:
      return B_BAD_VALUE;
  }
  if (status == B_OK && create) status = make_directories(path);
  return status;
}

status_t find_directory(directory_which which, BPath* path, bool create, BVolume*) {
  if (path == nullptr) return B_BAD_VALUE;
  char buffer[B_PATH_NAME_LENGTH];
  status_t status = find_directory(which, 0, create, buffer, sizeof(buffer));
  if (status != B_OK) {
    path->Unset();
    return status;
  }
  return path->SetTo(buffer);
}
