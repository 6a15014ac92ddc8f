#include "batch_names.h"

#include <TranslatorFormats.h>

#include <map>

#include "type_codes.h"

namespace {

constexpr char kPngExtension[] = ".png";
constexpr char kEpsExtension[] = ".eps";
constexpr char kBitsExtension[] = ".bits";

// IN's last path component less its extension; a leading dot starts a name, not an extension.
std::string stem_of(const std::string& path) {
  std::string leaf = path.substr(path.rfind('/') + 1);
  size_t dot = leaf.rfind('.');
  if (dot != std::string::npos && dot > 0) leaf.resize(dot);
  return leaf;
}

std::string joined(const char* directory, const std::string& leaf) {
  std::string path = directory;
  if (!path.empty() && path.back() != '/') path += '/';
  return path + leaf;
}

}  // namespace

const char* batch_extension(const Options& options) {
  if (!options.typeGiven || options.pngOutput) return kPngExtension;
  return options.outType == kEpsType ? kEpsExtension : kBitsExtension;
}

std::vector<BatchEntry> plan_batch(const Options& options) {
  std::vector<BatchEntry> plan;
  std::map<std::string, const char*> taken;
  const char* extension = batch_extension(options);
  for (const char* input : options.operands) {
    BatchEntry entry{input, ""};
    std::string stem = stem_of(input);
    if (!stem.empty()) {
      entry.output = joined(options.outputDirectory, stem + extension);
      auto [place, fresh] = taken.emplace(entry.output, input);
      if (!fresh) entry.clash = place->second;
    }
    plan.push_back(entry);
  }
  return plan;
}
