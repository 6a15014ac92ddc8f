/*
 * Settles which add-on file to load, loads it, and puts any failure into words on standard error.
 * A requested name is used as it stands; otherwise the default name is joined to the directory of
 * the running executable. The path is stored before loading, so the failure report can name it.
 */
#include "add_on_location.h"

#include <errno.h>
#include <stdio.h>
#include <unistd.h>

#include <string>

#include "status_report.h"

namespace {

constexpr char kOwnExecutable[] = "/proc/self/exe";
constexpr char kDefaultAddOn[] = "Orvent";
constexpr size_t kFirstPathGuess = 256;
constexpr size_t kLongestPath = 1 << 16;

// The path of this very program, beside which the default add-on stands.
status_t own_program_path(std::string* path) {
  // readlink cuts a long path without an error and adds no terminator, so a result that fills the
  // buffer may be incomplete and is tried again at twice the size. A path of 256 bytes is refused
  // at 256 and accepted at 512.
  for (size_t size = kFirstPathGuess; size <= kLongestPath; size *= 2) {
    std::string buffer(size, '\0');
    ssize_t length = readlink(kOwnExecutable, buffer.data(), size);
    if (length < 0) return status_from_errno(errno);
    if ((size_t)length < size) {
      buffer.resize((size_t)length);
      *path = buffer;
      return B_OK;
    }
  }
  return B_NAME_TOO_LONG;
}

// From /usr/bin/translate this makes /usr/bin/Orvent; the + 1 keeps the slash.
status_t default_add_on_path(std::string* path) {
  std::string own;
  if (status_t status = own_program_path(&own); status != B_OK) return status;
  *path = own.substr(0, own.rfind('/') + 1) + kDefaultAddOn;
  return B_OK;
}

void report_load_failure(const std::string& path, const TranslatorImage& image, status_t status) {
  std::string described = describe_status(status);
  if (image.MissingName() != nullptr) {
    fprintf(stderr, "translate: %s is not a translator add-on: it lacks \"%s\": %s\n",
            escaped(path).c_str(), image.MissingName(), described.c_str());
    return;
  }
  // The loader's words name the file too.
  std::string words = escaped(add_on_error_text());
  fprintf(stderr, "translate: cannot load the add-on %s: %s%s%s\n", escaped(path).c_str(),
          described.c_str(), words.empty() ? "" : ": ", words.c_str());
}

}  // namespace

bool load_translator(const char* requested, TranslatorImage* image, std::string* path) {
  if (requested != nullptr) {
    *path = requested;
  } else if (status_t status = default_add_on_path(path); status != B_OK) {
    report_status("cannot find its own location to look for the Orvent add-on", status);
    return false;
  }
  status_t status = image->Load(path->c_str());
  if (status != B_OK) {
    report_load_failure(*path, *image, status);
    return false;
  }
  return true;
}
