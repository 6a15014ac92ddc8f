#include "gsdll/worker/template_server.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <vector>

#include <ghostscript/ierrors.h>

#include "gsdll/protocol.h"
#include "gsdll/worker/display_callbacks.h"
#include "gsdll/worker/interpreter_commands.h"
#include "gsdll/worker/work_dir.h"
#include "gsdll/worker/worker_channel.h"
#include "gsdll/worker/worker_sandbox.h"
#include "gsdll/worker_mode.h"
#include "os/child_process.h"

namespace gsdll_worker {

namespace {

// A copy that was told to end, or was ended, gets this long before it is ended for good.
constexpr int kCopyEndLimitMs = 2000;

// A copy: one that runs a document, or the spare forked ahead for the next conversion, which
// has taken its page memory and waits, with its channel's other end kept here until it is
// asked for.
struct Copy {
  os::ChildProcess process;
  os::UniqueFd adapterEnd;  // a spare's: the adapter's end of its channel
};

enum class CopyEnd {
  kCollect,  // it was told to end, or was ended: a moment, then SIGKILL, then its files go
  kDrop,     // a spare that ended, or cannot be told from one that did: SIGKILL, collected
  kRelease,  // a spare let go as the template ends: its channel closes and it ends by itself
};

// A template serves every adapter that holds a channel to it: the one that started it, and
// the forked children of that host to which it gave a channel of their own. Where each copy
// has a temporary space of its own (copies_apart), copies run side by side; otherwise one at
// a time, in the one work directory, cleared between them.
class TemplateServer {
 public:
  TemplateServer(void* instance, const char* baseDir, const char* workDir)
      : fInstance(instance), fBaseDir(baseDir), fWorkDir(workDir) {
    fClients.emplace_back(channel());
  }
  [[noreturn]] void Serve();

 private:
  void End(Copy* copy, CopyEnd how);
  void EndRunning(CopyEnd how);
  void CollectEnded(const std::vector<struct pollfd>& watched, size_t from);
  bool SpareAlive();
  bool ForkCopy(Copy* copy);
  void ForkSpare();
  void HandOut(int client);
  bool Serve(size_t client);
  [[noreturn]] void Finish();
  [[noreturn]] void BecomeCopy(int copyChannel, pid_t templatePid);

  void* fInstance;
  const char* fBaseDir;  // "" where the sandbox keeps the worker's files off the host's disk
  const char* fWorkDir;
  std::vector<os::UniqueFd> fClients;
  std::vector<Copy> fRunning;
  Copy fSpare;
  std::unique_ptr<gsdll::Message> fRequest = std::make_unique<gsdll::Message>();
};

// The one way a copy of this template goes. A copy with a temporary space of its own takes
// its files with it; one that ran in the template's work directory leaves them to be removed.
void TemplateServer::End(Copy* copy, CopyEnd how) {
  copy->adapterEnd.Reset();
  if (copy->process.Valid()) {
    switch (how) {
      case CopyEnd::kCollect:
        if (!copy->process.WaitUntil(os::monotonic_ms() + kCopyEndLimitMs))
          copy->process.Signal(SIGKILL);
        copy->process.WaitUntil(os::kNoDeadline);
        if (!copies_apart()) remove_work_dir(fWorkDir);
        break;
      case CopyEnd::kDrop:
        copy->process.Signal(SIGKILL);
        copy->process.WaitUntil(os::kNoDeadline);
        break;
      case CopyEnd::kRelease:
        break;
    }
  }
  copy->process.Forget();
}

void TemplateServer::EndRunning(CopyEnd how) {
  for (Copy& copy : fRunning) End(&copy, how);
  fRunning.clear();
}

// The copies whose ends the poll saw, from `from` on in `watched`, in the order of fRunning.
void TemplateServer::CollectEnded(const std::vector<struct pollfd>& watched, size_t from) {
  for (size_t i = 0; i < fRunning.size(); i++)
    if ((watched[from + i].revents & POLLIN) != 0) End(&fRunning[i], CopyEnd::kCollect);
  fRunning.erase(std::remove_if(fRunning.begin(), fRunning.end(),
                                [](const Copy& copy) { return !copy.process.Valid(); }),
                 fRunning.end());
}

bool TemplateServer::SpareAlive() {
  return fSpare.process.Valid() && !fSpare.process.Ended();
}

// What a fork of the template does: it names itself a spare, takes a temporary space and page
// memory of its own, tells the adapter of its sandbox and its device, and waits to be handed
// out.
void TemplateServer::BecomeCopy(int copyChannel, pid_t templatePid) {
  prctl(PR_SET_NAME, gsdll::kSpareName);
  for (os::UniqueFd& client : fClients) client.Reset();
  for (Copy& copy : fRunning) copy.process.Forget();
  fSpare.process.Forget();
  use_channel(copyChannel);
  // The directory is the template's, which clears it once the copy has gone.
  at_end(nullptr);
  // Never outlive the template, whose end means the adapter is gone.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != templatePid) end_worker(1);
  // A copy that shares no work directory must have its own temporary space, or it could meet
  // the files of the copies beside it.
  if (!confine_copy() || !take_own_page_memory()) {
    send(gsdll::DoneReport{gs_error_Fatal, gsdll::Fault::kWorkerLost});
    end_worker(1);
  }
  send(sandbox_report());
  tell_events(true);
  announce_device();
  // Ready only once handed out, so that a copy the adapter has is never still a spare.
  const gsdll::Message& notice = receive();
  if (notice.As<gsdll::HandedOutNotice>() == nullptr) end_worker(1);
  prctl(PR_SET_NAME, gsdll::kCopyName);
  gsdll::send_reply<gsdll::HandedOutNotice>(channel(), gsdll::DoneReport{0, gsdll::Fault::kNone});
  serve_instance();
}

// A new copy with a channel of its own; the other end is for the adapter.
bool TemplateServer::ForkCopy(Copy* copy) {
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return false;
  os::UniqueFd copyEnd(ends[0]), adapterEnd(ends[1]);
  pid_t templatePid = getpid();
  pid_t pid = fork();
  if (pid == 0) {
    adapterEnd.Reset();
    BecomeCopy(copyEnd.Release(), templatePid);
  }
  if (pid < 0) return false;
  copy->process = os::ChildProcess::Forked(pid);
  copy->adapterEnd = std::move(adapterEnd);
  return true;
}

void TemplateServer::ForkSpare() {
  if (!ForkCopy(&fSpare)) End(&fSpare, CopyEnd::kRelease);
}

// The client gets a copy: the spare when there is one, else one forked now; then the next
// spare is forked while the copy runs. Copies that share the work directory run one at a
// time, so the one before goes first; a template whose directory is gone (a cleaner took it)
// can serve no such copy: it ends, and the adapter starts another.
void TemplateServer::HandOut(int client) {
  if (!copies_apart()) {
    EndRunning(CopyEnd::kCollect);
    if (!make_work_dir(fWorkDir)) Finish();
  }
  if (!SpareAlive()) End(&fSpare, CopyEnd::kDrop);
  Copy handed;
  if (fSpare.process.Valid()) {
    handed = std::move(fSpare);
    fSpare = Copy();
  } else if (!ForkCopy(&handed)) {
    gsdll::send_reply<gsdll::ForkRequest>(client, gsdll::ForkedReply{-1});
    return;
  }
  // The copy hears it was handed out through the end of its channel that the adapter gets.
  os::UniqueFd adapterEnd = std::move(handed.adapterEnd);
  if (!gsdll::send_message(adapterEnd.Get(), gsdll::HandedOutNotice{}))
    handed.process.Signal(SIGKILL);
  gsdll::send_message_with(client, gsdll::ForkedReply{handed.process.Id()}, adapterEnd.Get());
  fRunning.push_back(std::move(handed));
  ForkSpare();
}

// One request of a client; false when the client is gone or said what it should not.
bool TemplateServer::Serve(size_t client) {
  int channel = fClients[client].Get();
  if (gsdll::receive_message(channel, fRequest.get(), os::kNoDeadline) !=
      gsdll::Received::kMessage)
    return false;
  return gsdll::dispatch(
      *fRequest,
      gsdll::Handle{
          [&](const gsdll::ForkRequest&, gsdll::Message&) {
            HandOut(channel);
            return true;
          },
          // A forked child of the host, which shares its parent's templates.
          [&](const gsdll::ShareNotice&, gsdll::Message& message) {
            if (message.descriptor.Valid()) fClients.push_back(std::move(message.descriptor));
            return true;
          },
      },
      false);
}

// A copy that is ending as it was told gets its moment; one that is still running is ended.
void TemplateServer::Finish() {
  End(&fSpare, CopyEnd::kRelease);
  EndRunning(CopyEnd::kCollect);
  if (fBaseDir[0] != '\0') remove_work_dir(fBaseDir);
  end_worker(0);
}

void TemplateServer::Serve() {
  // Its start ran in the work directory; every copy gets it fresh. The first spare is forked
  // with the directory there, as a process may look for its TMPDIR as it starts (valgrind's
  // does). Where copies have temporary spaces of their own, mounted over the directory, it
  // must stay in place: removed, it would take a waiting spare's space with it.
  if (!copies_apart()) {
    remove_work_dir(fWorkDir);
    if (!make_work_dir(fWorkDir)) Finish();
  }
  ForkSpare();
  std::vector<struct pollfd> watched;
  for (;;) {
    // The template ends with its last client: the adapters it serves are gone.
    if (fClients.empty()) Finish();
    // Clients, the spare, then the running copies; a descriptor of -1 is passed over.
    watched.clear();
    for (const os::UniqueFd& client : fClients) watched.push_back({client.Get(), POLLIN, 0});
    watched.push_back({fSpare.process.EndDescriptor(), POLLIN, 0});
    for (const Copy& copy : fRunning) watched.push_back({copy.process.EndDescriptor(), POLLIN, 0});
    if (poll(watched.data(), watched.size(), -1) < 0) {
      if (errno == EINTR) continue;
      Finish();
    }
    size_t clients = fClients.size();
    if ((watched[clients].revents & POLLIN) != 0) End(&fSpare, CopyEnd::kDrop);
    CollectEnded(watched, clients + 1);
    for (size_t i = clients; i-- > 0;)
      if (watched[i].revents != 0 && !Serve(i)) fClients.erase(fClients.begin() + (long)i);
  }
}

}  // namespace

void serve_copies(void* instance, const char* baseDir, const char* workDir) {
  TemplateServer(instance, baseDir, workDir).Serve();
}

}  // namespace gsdll_worker
