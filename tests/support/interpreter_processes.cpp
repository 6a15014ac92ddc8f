/*
 * Finds the worker processes of this test program by walking /proc, and waits for them and their
 * files to go. The walk starts at the children of this process: a template is known by a
 * command-line argument, the copies below it by their process names. A list is put together from
 * many separate reads while processes come and go, so it can be stale at once; the waiting
 * functions therefore ask again through within_patience.
 */
#include "support/interpreter_processes.h"

#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "gsdll/worker_mode.h"

namespace orvent_test {

std::istringstream stat_fields(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  // The name stands in parentheses and may hold spaces and parentheses itself, so the last one
  // ends it: "7 (a) b) S 1" leaves "S 1".
  size_t close = line.rfind(')');
  return std::istringstream(close != std::string::npos && close + 2 < line.size()
                                ? line.substr(close + 2)
                                : std::string());
}

namespace {

constexpr auto kPatience = std::chrono::seconds(5);

// Running, as opposed to ended and waiting to be reaped (state Z).
bool running(pid_t pid) {
  std::string state;
  // The extraction fails on the empty stream of a process that is gone, which makes it not running
  // too.
  return stat_fields(pid) >> state && state != "Z";
}

bool has_argument(pid_t pid, const std::string& wanted) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
  std::string argument;
  while (std::getline(in, argument, '\0'))
    if (argument == wanted) return true;
  return false;
}

bool named(pid_t pid, const char* wanted) {
  std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  // The kernel gives at most 15 characters of a name here, so a longer `wanted` never matches.
  std::getline(comm, name);
  return name == wanted;
}

// The copies of the templates that bear a name: one handed out to run documents, or a spare
// forked ahead (which bears its template's name until it names itself). A copy is the child
// of its template, or of the primed template, the template's child.
std::vector<pid_t> template_children_named(const char* name) {
  std::vector<pid_t> found;
  for (pid_t parent : template_processes())
    for (pid_t child : children_of(parent)) {
      if (!running(child)) continue;
      if (named(child, name)) found.push_back(child);
      // A primed template is looked into whether or not it was itself counted, since the copies it
      // forked are its children, not the template's.
      if (named(child, gsdll::kPrimedName))
        for (pid_t copy : children_of(child))
          if (running(copy) && named(copy, name)) found.push_back(copy);
    }
  return found;
}

}  // namespace

bool within_patience(const std::function<bool()>& check) {
  auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (!check()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    usleep(10 * 1000);
  }
  return true;
}

std::vector<pid_t> children_of(pid_t parent) {
  std::vector<pid_t> found;
  std::string tasks = "/proc/" + std::to_string(parent) + "/task";
  DIR* listing = opendir(tasks.c_str());
  if (listing == nullptr) return found;
  while (struct dirent* task = readdir(listing)) {
    if (task->d_name[0] == '.') continue;
    // The kernel lists children by the thread that forked them, so the lists of all threads are
    // read.
    std::ifstream children(tasks + "/" + task->d_name + "/children");
    pid_t pid;
    while (children >> pid) found.push_back(pid);
  }
  closedir(listing);
  return found;
}

std::vector<pid_t> template_processes(pid_t parent) {
  std::vector<pid_t> found;
  for (pid_t child : children_of(parent))
    if (running(child) && has_argument(child, "--template")) found.push_back(child);
  return found;
}

std::vector<pid_t> template_processes() { return template_processes(getpid()); }

std::vector<pid_t> interpreter_processes() {
  std::vector<pid_t> found = template_children_named(gsdll::kCopyName);
  for (pid_t child : children_of(getpid()))
    if (running(child) && has_argument(child, "--single")) found.push_back(child);
  return found;
}

std::vector<pid_t> spare_processes() { return template_children_named(gsdll::kSpareName); }

std::vector<pid_t> primed_processes() { return template_children_named(gsdll::kPrimedName); }

pid_t parent_of(pid_t pid) {
  std::string state;
  pid_t parent = -1;
  // When the process is gone the first extraction fails, the second stores nothing, and -1 stays.
  stat_fields(pid) >> state >> parent;
  return parent;
}

std::vector<pid_t> waiting_processes() { return template_children_named(gsdll::kWaitingName); }

bool interpreters_end() {
  return within_patience([] { return interpreter_processes().empty(); });
}

bool templates_end() {
  return within_patience([] { return template_processes().empty(); });
}

std::vector<std::string> files_below(const std::string& directory) {
  std::vector<std::string> files;
  std::error_code error;
  // A missing directory sets `error` and gives an empty list, so no_files_left holds for it.
  for (auto it = std::filesystem::recursive_directory_iterator(directory, error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
    if (!it->is_directory(error)) files.push_back(it->path().string());
  return files;
}

bool no_files_left(const std::string& directory) {
  return within_patience([&] { return files_below(directory).empty(); });
}

}  // namespace orvent_test
