#include "eps_document.h"

#include <stdio.h>
#include <string.h>

#include <string>

namespace {

// The header comments of any EPS file a program writes fit in this; a longer header is
// looked at this far.
constexpr size_t kLookedAt = 64 * 1024;
constexpr char kFirstLineFront[] = "%!PS-Adobe-";
constexpr char kEpsMark[] = " EPSF-";
constexpr char kBoundingBox[] = "%%BoundingBox:";
constexpr char kEndComments[] = "%%EndComments";

bool starts_with(const std::string& text, size_t at, const char* front) {
  return text.compare(at, strlen(front), front) == 0;
}

// The first line, up to CR or LF: "%!PS-Adobe-3.0 EPSF-3.0".
bool says_eps(const std::string& head) {
  std::string first = head.substr(0, head.find_first_of("\r\n"));
  if (!starts_with(first, 0, kFirstLineFront)) return false;
  size_t mark = first.find(kEpsMark);
  return mark != std::string::npos && mark > strlen(kFirstLineFront);
}

}  // namespace

bool is_eps_document(BPositionIO* document) {
  std::string head(kLookedAt, '\0');
  ssize_t got = document->ReadAt(0, head.data(), head.size());
  head.resize(got > 0 ? (size_t)got : 0);
  if (!says_eps(head)) return false;
  // The header comments run from the second line to %%EndComments or the first line that is
  // not a comment.
  for (size_t at = head.find_first_of("\r\n"); at != std::string::npos && at < head.size();) {
    at = head.find_first_not_of("\r\n", at);
    if (at == std::string::npos || head[at] != '%' || starts_with(head, at, kEndComments)) break;
    if (starts_with(head, at, kBoundingBox)) return true;
    at = head.find_first_of("\r\n", at);
  }
  return false;
}
