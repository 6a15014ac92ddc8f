#include "batch_names.h"

#include <dirent.h>
#include <errno.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>

#include "standard_stream.h"
#include "status_report.h"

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

std::string joined(const std::string& directory, const std::string& leaf) {
  std::string path = directory;
  if (!path.empty() && path.back() != '/') path += '/';
  return path + leaf;
}

bool is_directory(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool is_regular_file(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The regular files directly in a directory, by name in byte order; a failure to list it is
// an entry of its own.
void add_directory(const std::string& directory, std::vector<BatchEntry>* plan) {
  DIR* listing = opendir(directory.c_str());
  if (listing == nullptr) {
    plan->push_back({directory, "", describe_status(status_from_errno(errno))});
    return;
  }
  std::vector<std::string> names;
  while (dirent* entry = readdir(listing))
    if (entry->d_name[0] != '.') names.push_back(entry->d_name);
  closedir(listing);
  std::sort(names.begin(), names.end());
  for (const std::string& name : names)
    if (std::string path = joined(directory, name); is_regular_file(path))
      plan->push_back({path, "", ""});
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
  for (const char* operand : options.operands) {
    if (is_directory(operand))
      add_directory(operand, &plan);
    else
      plan.push_back({operand, "", ""});
  }
  std::map<std::string, std::string> taken;
  std::string extension = batch_extension(options);
  for (BatchEntry& entry : plan) {
    if (!entry.refusal.empty()) continue;
    std::string stem = stem_of(entry.input);
    if (stem.empty() || is_standard_stream(entry.input.c_str())) {
      entry.refusal = "has no file name to name its output after";
      continue;
    }
    entry.output = joined(options.outputDirectory, stem + extension);
    auto [place, fresh] = taken.emplace(entry.output, entry.input);
    if (!fresh)
      entry.refusal = "would write " + escaped(entry.output) + ", as " + escaped(place->second) +
                      " does; not converted";
  }
  return plan;
}
