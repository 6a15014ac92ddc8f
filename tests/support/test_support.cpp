/*
 * Locates the build, source and corpus directories, handles scratch files, and runs programs for
 * tests. Both ways of starting a program build the child's environment with merged_environment and
 * give posix_spawn arrays from pointers_to, whose strings stay alive across the call. run_program
 * feeds the input, gathers both outputs until they close and then reaps the child; start_program
 * returns at once and leaves the reaping to its caller. A file or directory that cannot be opened
 * for reading gives an empty result, not an error.
 */
#include "support/test_support.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

extern char** environ;

namespace orvent_test {

namespace {

std::string env_or(const char* name, const char* fallback) {
  const char* value = getenv(name);
  return value != nullptr && value[0] != '\0' ? value : fallback;
}

// This process's environment with the entries given in place of those of the same names.
std::vector<std::string> merged_environment(const std::vector<std::string>& environment) {
  std::vector<std::string> merged;
  for (char** e = environ; *e != nullptr; e++) merged.push_back(*e);
  for (const std::string& extra : environment) {
    std::string name = extra.substr(0, extra.find('='));
    // The "=" belongs to the match: an entry for HOME must not remove HOMEDIR. Erasing before
    // adding also lets the last of two entries with one name win.
    std::erase_if(merged, [&](const std::string& s) { return s.rfind(name + "=", 0) == 0; });
    merged.push_back(extra);
  }
  return merged;
}

// The pointers lead into `strings`, which must outlive them and not be changed meanwhile; the
// closing null is what ends argv and envp.
std::vector<char*> pointers_to(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

std::string build_dir() { return env_or("ORVENT_BUILD_DIR", "build"); }
std::string source_dir() { return env_or("ORVENT_SOURCE_DIR", "."); }
std::string corpus_dir() { return env_or("ORVENT_CORPUS_DIR", "../shared/corpus"); }

std::string corpus_file(const std::string& name) {
  std::string path = corpus_dir() + "/" + name;
  return file_exists(path) ? path : "";
}

TempDir::TempDir() : TempDir(env_or("TMPDIR", "/tmp")) {}

TempDir::TempDir(const std::string& parent) {
  std::string pattern = parent + "/orvent-test-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  // mkdtemp writes the chosen name over the X's, so it needs a writable buffer with its
  // terminator.
  if (mkdtemp(buffer.data()) == nullptr) abort();
  fPath = buffer.data();
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(fPath, ignored);
}

std::vector<std::string> directory_entries(const std::string& directory) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(directory.c_str())) {
    while (dirent* entry = readdir(dir))
      if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0)
        names.push_back(entry->d_name);
    closedir(dir);
  }
  return names;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void write_file(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
}

bool file_exists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

std::string contents(const BMallocIO& stream) {
  return std::string(static_cast<const char*>(stream.Buffer()), stream.BufferLength());
}

ProgramResult run_program(const std::vector<std::string>& argv,
                          const std::vector<std::string>& environment, const std::string& input) {
  ProgramResult result;
  int out[2], err[2], in[2];
  // Without O_CLOEXEC the child would inherit its own copy of in[1] and never see the end of its
  // input; the descriptors made by dup2 do not carry the flag.
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0 || pipe2(in, O_CLOEXEC) != 0)
    return result;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);

  std::vector<std::string> env_strings = merged_environment(environment), argv_copy = argv;
  std::vector<char*> envp = pointers_to(env_strings), args = pointers_to(argv_copy);

  pid_t pid;
  // PATH is not searched, so argv[0] must be a path.
  int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // The child holds its own copies of these ends. Were out[1] or err[1] left open here, the reads
  // below would never meet the end of the output.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  if (spawned != 0) {
    close(in[1]);
    close(out[0]);
    close(err[0]);
    return result;
  }
  // Writing to a program that ended without reading its input would otherwise kill the test; the
  // setting stays for the whole process.
  signal(SIGPIPE, SIG_IGN);
  if (!input.empty()) (void)!write(in[1], input.data(), input.size());
  close(in[1]);

  struct pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open_count = 2;
  while (open_count > 0) {
    // Both pipes are watched together, since a program blocked on a full error pipe would never
    // finish the output being waited for.
    if (poll(fds, 2, -1) < 0) break;
    for (int i = 0; i < 2; i++) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      ssize_t n = read(fds[i].fd, buffer, sizeof(buffer));
      if (n > 0) {
        sinks[i]->append(buffer, (size_t)n);
      } else {
        close(fds[i].fd);
        // poll skips a negative descriptor, so the closed pipe is not reported again.
        fds[i].fd = -1;
        open_count--;
      }
    }
  }
  int status;
  if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) result.status = WEXITSTATUS(status);
  return result;
}

pid_t start_program(const std::vector<std::string>& argv,
                    const std::vector<std::string>& environment, const std::string& out,
                    const std::string& err) {
  std::vector<std::string> arguments = argv, variables = merged_environment(environment);
  std::vector<char*> argp = pointers_to(arguments), envp = pointers_to(variables);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Test programs ignore SIGPIPE; a shell's child does not.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t all;
  sigfillset(&all);
  // Ignored signals stay ignored across exec, unlike caught ones, so they have to be reset
  // explicitly.
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  // posix_spawn returns an error number and may leave `pid` unspecified on failure, hence the
  // explicit -1.
  if (posix_spawn(&pid, argp[0], &actions, &attributes, argp.data(), envp.data()) != 0) pid = -1;
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

}  // namespace orvent_test
