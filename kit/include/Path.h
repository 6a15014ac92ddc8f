// A file-system path held by value.
#ifndef KIT_PATH_H
#define KIT_PATH_H

#include <StorageDefs.h>
#include <SupportDefs.h>

class BPath {
 public:
  BPath();
  explicit BPath(const char* path, const char* leaf = nullptr);
  BPath(const BPath& other);
  BPath& operator=(const BPath& other);

  // Joins dir and leaf with one "/". A result longer than B_PATH_NAME_LENGTH - 1 is refused.
  status_t SetTo(const char* path, const char* leaf = nullptr);
  status_t Append(const char* leaf);
  void Unset();
  status_t InitCheck() const { return fStatus; }
  // NULL while the path is not set.
  const char* Path() const;
  // The last component, or NULL.
  const char* Leaf() const;
  status_t GetParent(BPath* parent) const;

  bool operator==(const BPath& other) const;
  bool operator!=(const BPath& other) const { return !(*this == other); }

 private:
  char fPath[B_PATH_NAME_LENGTH];
  status_t fStatus;
};

#endif
