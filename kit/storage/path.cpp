/*
 * Keeps a path as text in a fixed buffer beside a status, and works on the text alone without
 * asking the file system. New text enters through SetTo, which Append and GetParent use as well,
 * so it is trimmed and measured in one place. The text counts only while fStatus is B_OK; a failed
 * SetTo leaves the path empty.
 */
#include <stdio.h>
#include <string.h>

#include <Path.h>

namespace {

// Drops trailing slashes, except for the root itself.
size_t without_trailing_slashes(const char* text, size_t length) {
  while (length > 1 && text[length - 1] == '/') length--;
  return length;
}

}  // namespace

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

// Joined in a scratch buffer first: `path` or `leaf` may point into this path's own text.
status_t BPath::SetTo(const char* path, const char* leaf) {
  if (path == nullptr || path[0] == '\0' || (leaf != nullptr && leaf[0] == '/')) {
    Unset();
    return fStatus = B_BAD_VALUE;
  }
  char joined[sizeof(fPath)];
  size_t length = without_trailing_slashes(path, strlen(path));
  // The root keeps its slash, so no second one is added: "/" and "etc" give "/etc", while "/usr/"
  // and "lib" give "/usr/lib".
  bool atRoot = length == 1 && path[0] == '/';
  int needed;
  if (leaf == nullptr || leaf[0] == '\0')
    needed = snprintf(joined, sizeof(joined), "%.*s", (int)length, path);
  else
    needed = snprintf(joined, sizeof(joined), "%.*s%s%s", (int)length, path, atRoot ? "" : "/",
                      leaf);
  if (needed < 0 || (size_t)needed >= sizeof(joined)) {
    Unset();
    return fStatus = B_NAME_TOO_LONG;
  }
  // The leaf may bring trailing slashes of its own, as in "lib/".
  size_t end = without_trailing_slashes(joined, (size_t)needed);
  joined[end] = '\0';
  memcpy(fPath, joined, end + 1);
  return fStatus = B_OK;
}

// When the join is refused, SetTo has emptied the path, so the old text is gone too.
status_t BPath::Append(const char* leaf) {
  if (fStatus != B_OK) return fStatus;
  return SetTo(fPath, leaf);
}

void BPath::Unset() {
  fPath[0] = '\0';
  fStatus = B_NO_INIT;
}

const char* BPath::Path() const { return fStatus == B_OK ? fPath : nullptr; }

// The root has an empty leaf; a name without a slash is its own leaf.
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
  // For "/usr" the slash is the first character and length is 1, giving "/"; for "/usr/lib" it is
  // 4, giving "/usr".
  size_t length = slash == fPath ? 1 : (size_t)(slash - fPath);
  memcpy(directory, fPath, length);
  directory[length] = '\0';
  return parent->SetTo(directory);
}

// Paths without valid text are equal when their statuses are, so an unset path differs from one
// that was refused.
bool BPath::operator==(const BPath& other) const {
  if (fStatus != B_OK || other.fStatus != B_OK) return fStatus == other.fStatus;
  return strcmp(fPath, other.fPath) == 0;
}
