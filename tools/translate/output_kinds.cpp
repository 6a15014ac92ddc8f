/*
 * Holds one constant table tying each name to a type and an encoding, and searches it by name or
 * by that pair. Both lookups return a pointer into the table, valid for the whole run, or null
 * when no row matches. The text listing follows the table's order.
 */
#include "output_kinds.h"

#include <TranslatorFormats.h>
#include <strings.h>

#include "type_codes.h"

namespace {

constexpr OutputKind kOutputKinds[] = {
    {"png", {B_TRANSLATOR_BITMAP, Encoding::kPng}, "PNG picture"},
    {"ppm", {B_TRANSLATOR_BITMAP, Encoding::kPpm}, "binary PPM picture, P6"},
    {"eps", {kEpsType, Encoding::kAsAddOnWrites}, "EPS from a picture; PostScript is copied"},
    {"bits", {B_TRANSLATOR_BITMAP, Encoding::kAsAddOnWrites}, "Be bitmap stream"},
};

}  // namespace

const OutputKind* output_kind_named(const char* name) {
  for (const OutputKind& kind : kOutputKinds)
    if (strcasecmp(name, kind.name) == 0) return &kind;
  return nullptr;
}

const OutputKind* output_kind_of(const OutputChoice& choice) {
  // Both fields must match, since png, ppm and bits share one type and differ only in encoding.
  for (const OutputKind& kind : kOutputKinds)
    if (kind.choice.type == choice.type && kind.choice.encoding == choice.encoding) return &kind;
  return nullptr;
}

std::string extension_of(const std::string& path) {
  // Without a slash, rfind gives npos and adding 1 wraps to 0, so the whole path is the leaf.
  // "a.d/x.tar.gz" gives "gz"; "a.d/x" and "x." give "".
  std::string leaf = path.substr(path.rfind('/') + 1);
  size_t dot = leaf.rfind('.');
  if (dot == std::string::npos || dot == 0) return "";
  return leaf.substr(dot + 1);
}

std::string output_kinds_text(const char* prefix, bool described, const char* last) {
  std::string text;
  size_t count = sizeof(kOutputKinds) / sizeof(kOutputKinds[0]);
  for (size_t i = 0; i < count; i++) {
    if (i > 0) text += i + 1 == count ? last : ", ";
    text += std::string(prefix) + kOutputKinds[i].name;
    if (described) text += std::string(" (") + kOutputKinds[i].description + ")";
  }
  return text;
}

bool asks_for_eps(const OutputChoice& choice) {
  return choice.type == kEpsType && choice.encoding == Encoding::kAsAddOnWrites;
}
