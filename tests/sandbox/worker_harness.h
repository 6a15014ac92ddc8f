// Drives a build of the interpreter worker directly, as the adapter does a `--single` worker:
// with the adapter's interpreter arguments, SAFER among them, a document fed
// through memory of its own, and the environment a test gives.
#ifndef ORVENT_TESTS_SANDBOX_WORKER_HARNESS_H
#define ORVENT_TESTS_SANDBOX_WORKER_HARNESS_H

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace sandbox_test {

struct WorkerRequest {
  std::string program;
  std::string baseDir;  // the adapter's private directory: the worker's TMPDIR is in it
  std::string document;  // at most a megabyte
  std::vector<std::string> environment;  // "NAME=value", over the test's own
  // Called when the document reads its standard input, which then ends.
  std::function<void(pid_t worker)> onStdin;
};

struct WorkerResult {
  bool started = false;  // the interpreter started
  int code = 1;          // Ghostscript's result of the document
  std::string output;    // what the interpreter printed
  std::string errors;    // the worker's standard error
  std::string sandbox;   // the sandbox's line, as the worker last told its layers
};

WorkerResult run_worker(const WorkerRequest& request);

// What a test's host says where its user may not run the worker (a build below a home only
// its owner may enter, when the test runs as an ordinary user).
constexpr char kCannotRunWorker[] = "(this user cannot run the worker)";

// The worker's temporary directory in `baseDir`.
std::string temp_dir_of(const std::string& baseDir);

}  // namespace sandbox_test

#endif
