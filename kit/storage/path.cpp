#include <stdio.h>
#include <string.h>

#include <Path.h>

BPath::BPath() : fStatus(B_NO_INIT) { fPath[0] = '\0'; }

BPath::BPath(const char* path, const char* leaf) : BPath() { SetTo(path, leaf); }

BPath::BPath(const BPath& other) : fStatus(other.fStatus) { memcpy(fPath, other.fPath, sizeof(fPath)); }

BPath& BPath::operator=(const BPath& other) {
  if (this != &other) {
    memcpy(fPath, other.fPath, sizeof(fPath));
    fStatus = other.fStatus;
  }
  return *this;
}

status_t BPath::SetTo(const char* path, const char* leaf) {
  Unset();
  if (path == nullptr || path[0] == '\0') return fStatus = B_BAD_VALUE;
  if (leaf != nullptr && leaf[0] == '/') return fStatus = B_BAD_VALUE;
  size_t length = strlen(path);
  // Trailing slashes are dropped, except for the root itself.
  while (length > 1 && path[length - 1] == '/') length--;
  int needed;
  if (leaf == nullptr || leaf[0] == '\0')
    needed = snprintf(fPath, sizeof(fPath), "%.*s", (int)length, path);
  else
    needed = snprintf(fPath, sizeof(fPath), "%.*s%s%s", (int)length, path,
                      length == 1 && path[0] == '/' ? "" : "/", leaf);
  if (needed < 0 || (size_t)needed >= sizeof(fPath)) {
    fPath[0] = '\0';
    return fStatus = B_NAME_TOO_LONG;
  }
  return fStatus = B_OK;
}

status_t BPath::Append(const char* leaf) {
  if (fStatus != B_OK) return fStatus;
  char current[sizeof(fPath)];
  memcpy(current, fPath, sizeof(fPath));
  return SetTo(current, leaf);
}

void BPath::Unset() {
  fPath[0] = '\0';
  fStatus = B_NO_INIT;
}

const char* BPath::Path() const { return fStatus == B_OK ? fPath : nullptr; }

const char* BPath::Leaf() const {
  if (fStatus != B_OK) return nullptr;
  const char* slash = strrchr(fPath, '/');
  return slash == nullptr ? fPath : slash + 1;
}

status_t BPath::GetParent(BPath* parent) const {
  if (parent == nullptr) return B_BAD_VALUE;
  if (fStatus != B_OK) return fStatus;
  const char* slash = strrchr(fPath, '/');
  if (slash == nullptr || (slash == fPath && fPath[1] == '\0')) return B_ENTRY_NOT_FOUND;
  char directory[sizeof(fPath)];
  size_t length = slash == fPath ? 1 : (size_t)(slash - fPath);
  memcpy(directory, fPath, length);
  directory[length] = '\0';
  return parent->SetTo(directory);
}

bool BPath::operator==(const BPath& other) const {
  if (fStatus != B_OK || other.fStatus != B_OK) return fStatus == other.fStatus;
  return strcmp(fPath, other.fPath) == 0;
}
