#include "batch_names.h"

#include <map>

namespace {

// Without -t a batch writes PNG; the add-on's default (-t any) is a bitmap for Orvent.
constexpr char kDefaultKind[] = "png";
constexpr char kAddOnDefaultKind[] = "bits";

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

std::string batch_extension(const Options& options) {
  const OutputKind* kind = output_kind_named(kDefaultKind);
  if (options.typeGiven) kind = output_kind_of(options.output);
  if (kind == nullptr) kind = output_kind_named(kAddOnDefaultKind);
  return std::string(".") + kind->name;
}

std::vector<BatchEntry> plan_batch(const Options& options) {
  std::vector<BatchEntry> plan;
  std::map<std::string, const char*> taken;
  std::string extension = batch_extension(options);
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
