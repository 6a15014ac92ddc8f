/*
 * Takes one worker process through one document and gathers what it said. run_worker makes a
 * socket pair and spawn_worker starts the program on one end of it; over the other end converse
 * waits for the start, then sends begin, continue, end and exit in that order. Conversation sends
 * a command and answers the worker's requests until a DoneReport comes. All of it fills one
 * WorkerResult, so a run cut short still returns what had arrived by then.
 */
#include "worker_harness.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>

#include "gsdll/device_options.h"
#include "gsdll/protocol.h"
#include "gsdll/sandbox_layers.h"
#include "gsdll/worker_mode.h"
#include "support/test_support.h"

extern char** environ;

namespace sandbox_test {

namespace {

constexpr int kWorkerChannel = 3;
constexpr int64_t kAnswerLimitMs = 120000;

// Builds the environment by precedence: the directories set here, then the request's entries, then
// those of the test's own environment whose names are not yet taken. Variables starting with "GS_"
// are not inherited; a request can still give them.
std::vector<std::string> worker_environment(const WorkerRequest& request) {
  std::vector<std::string> entries = {"ORVENT_GS_WORKER_DIR=" + request.baseDir,
                                      "TMPDIR=" + temp_dir_of(request.baseDir),
                                      "TEMP=" + temp_dir_of(request.baseDir)};
  entries.insert(entries.end(), request.environment.begin(), request.environment.end());
  for (char** entry = environ; *entry != nullptr; entry++) {
    // The name keeps its "=", so that "TEMP=" does not match "TEMPLATE=x". An entry without "="
    // gives an empty name, which matches the first entry and so is dropped.
    std::string name = std::string(*entry).substr(0, std::string(*entry).find('=') + 1);
    bool given = false;
    for (const std::string& own : entries) given = given || own.rfind(name, 0) == 0;
    if (!given && name.rfind("GS_", 0) != 0) entries.push_back(*entry);
  }
  return entries;
}

pid_t spawn_worker(const WorkerRequest& request, int channel, const std::string& errorsPath) {
  gsdll::GhostscriptArguments arguments;
  gsdll::build_ghostscript_arguments(gsdll::DeviceOptions{1, 1, "letter"}, &arguments);
  // argv and envp hold bare pointers into request, arguments and entries, so these must stay alive
  // and unchanged until posix_spawn returns.
  std::vector<char*> argv = {const_cast<char*>(request.program.c_str()),
                             const_cast<char*>(gsdll::kSingleMode)};
  for (int i = 0; i < arguments.argc; i++) argv.push_back(arguments.argv[i]);
  argv.push_back(nullptr);
  std::vector<std::string> entries = worker_environment(request);
  std::vector<char*> envp;
  for (std::string& entry : entries) envp.push_back(entry.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, errorsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  // Both ends of the socket pair are close-on-exec; the copy made here is not, so it is the one
  // the worker keeps.
  posix_spawn_file_actions_adddup2(&actions, channel, kWorkerChannel);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// The document in a slot of memory as the adapter's feed memory is.
int feed_memory_with(const std::string& document) {
  // The size is set before the seals, which then refuse to shrink or grow it. The memory is
  // kFeedLength long whatever the document's size, so the real size travels in ContinueCommand.
  int fd = memfd_create("orvent-test-feed", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd < 0 || ftruncate(fd, (off_t)gsdll::kFeedLength) != 0 ||
      fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW) != 0)
    return -1;
  void* bytes = mmap(nullptr, gsdll::kFeedLength, PROT_WRITE, MAP_SHARED, fd, 0);
  if (bytes == MAP_FAILED) return -1;
  memcpy(bytes, document.data(), document.size());
  munmap(bytes, gsdll::kFeedLength);
  return fd;
}

// The adapter's side of the channel. It owns neither the channel nor the request nor the result,
// so all three must outlive it. One message buffer serves every receive, so a handler has to copy
// what it wants to keep.
class Conversation {
 public:
  Conversation(int channel, pid_t worker, const WorkerRequest& request, WorkerResult* result)
      : fChannel(channel), fWorker(worker), fRequest(request), fResult(result),
        fMessage(std::make_unique<gsdll::Message>()) {}

  // Answers the worker's requests until its command is done; false when it is gone.
  bool AwaitDone(int* code) {
    using namespace gsdll;
    // Set once for the whole wait: the requests answered meanwhile do not extend the two minutes.
    int64_t deadline = os::monotonic_ms() + kAnswerLimitMs;
    for (;;) {
      if (receive_message(fChannel, fMessage.get(), deadline) != Received::kMessage) return false;
      fMessage->descriptor.Reset();
      // Done ends the wait; the worker's requests are answered; its reports are kept or let go.
      enum class Next { kWait, kDone };
      Next next = dispatch(
          *fMessage,
          Handle{
              [&](const DoneReport& done, Message&) {
                *code = done.code;
                return Next::kDone;
              },
              [&](const OutputReport&, Message& message) {
                // Output comes in pieces, and is taken by length because it may hold NUL bytes.
                fResult->output.append(message.data, message.DataLength());
                return Next::kWait;
              },
              [&](const PageReport&, Message&) {
                send_reply<PageReport>(fChannel, PageTakenReply{});
                return Next::kWait;
              },
              [&](const SandboxReport& sandbox, Message&) {
                char line[128];
                gsdll::describe_sandbox(sandbox.applied, sandbox.refused, line, sizeof(line));
                fResult->sandbox = line;
                return Next::kWait;
              },
              [&](const StdinRequest&, Message&) {
                // The callback runs before the reply, while the worker still waits in its read, so
                // the test can look at it in a steady state. The reply of 0 then ends the input.
                if (fRequest.onStdin) fRequest.onStdin(fWorker);
                send_reply<StdinRequest>(fChannel, StdinReply{0});
                return Next::kWait;
              },
          },
          Next::kWait);
      if (next == Next::kDone) return true;
    }
  }

  // True means that the worker answered, not that the command succeeded: that is in code. When
  // sending fails there is no wait, and code keeps its old value.
  template <typename T>
  bool Exchange(const T& command, int* code) {
    return gsdll::send_message(fChannel, command) && AwaitDone(code);
  }
  template <typename T>
  bool ExchangeWith(const T& command, int* code, int fd) {
    return gsdll::send_message_with(fChannel, command, fd) && AwaitDone(code);
  }

 private:
  int fChannel;
  pid_t fWorker;
  const WorkerRequest& fRequest;
  WorkerResult* fResult;
  std::unique_ptr<gsdll::Message> fMessage;
};

void converse(int channel, pid_t worker, const WorkerRequest& request, WorkerResult* result) {
  Conversation conversation(channel, worker, request, result);
  int code = 1;
  // No command is sent before this wait: the worker reports done by itself once it has started.
  if (!conversation.AwaitDone(&code) || code != 0) return;
  result->started = true;
  int feed = feed_memory_with(request.document);
  bool begun = feed >= 0 &&
               conversation.ExchangeWith(gsdll::BeginCommand{1, 1, 72, 0, 0, 0, 0}, &code, feed);
  if (feed >= 0) close(feed);
  if (!begun ||
      !conversation.Exchange(gsdll::ContinueCommand{0, (uint32_t)request.document.size()}, &code))
    return;
  result->code = code;
  // The first failure is kept: if the document gave -100 and the end gives 0, the result stays
  // -100; if the document gave 0 and the end gives 5, it becomes 5.
  if (conversation.Exchange(gsdll::EndCommand{}, &code) && result->code == 0) result->code = code;
  conversation.Exchange(gsdll::ExitCommand{1}, &code);
}

}  // namespace

std::string temp_dir_of(const std::string& baseDir) { return baseDir + gsdll::kWorkDirLeaf; }

WorkerResult run_worker(const WorkerRequest& request) {
  WorkerResult result;
  if (request.document.size() > gsdll::kMaxData) return result;
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return result;
  // Beside the base directory, not in it: "/x/base" gives "/x/base.stderr".
  std::string errorsPath = request.baseDir + ".stderr";
  pid_t worker = spawn_worker(request, ends[1], errorsPath);
  // With this copy left open, the death of the worker would not show as the end of the channel,
  // and the wait would last until its deadline.
  close(ends[1]);
  if (worker > 0) converse(ends[0], worker, request, &result);
  close(ends[0]);
  if (worker > 0) {
    // Its channel closed, a `--single` worker ends; one that does not is ended.
    for (int waited = 0; waitpid(worker, nullptr, WNOHANG) == 0; waited++) {
      // After 2000 rounds of a millisecond, some two seconds, it is killed once; the loop goes on
      // until waitpid has reaped it.
      if (waited == 2000) kill(worker, SIGKILL);
      usleep(1000);
    }
  }
  // Read after the worker has ended, when its standard error is complete.
  result.errors = orvent_test::read_file(errorsPath);
  unlink(errorsPath.c_str());
  return result;
}

}  // namespace sandbox_test
