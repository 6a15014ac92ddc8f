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
#include "gsdll/worker/colour_links.h"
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
// The primed template answers at once, as the template does; one that has not answered a fork
// or told of its start within this long is taken for lost.
constexpr int kPrimedAnswerMs = 2000;
// A template that hands out more copies than this will likely hand out many: it starts the
// primed template then, so that a host that converts once pays nothing for it.
constexpr int kCopiesBeforePrimed = 1;

// A copy: one that runs a document, or the spare forked ahead for the next conversion, which
// has taken its page memory and waits, with its channel's other end kept here until it is
// asked for.
struct Copy {
  os::ChildProcess process;
  // The other end of its channel: a spare's is the adapter's, the primed template's this one's.
  os::UniqueFd otherEnd;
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
//
// Where copies run side by side, a template that hands out its second copy also forks the
// primed template: a fork that builds the DeviceCMYK colour link (`colour_links.h`) and then
// forks the copies in the template's place, the template passing each fork on to it and its
// answer back. Until it is ready, and if it is lost, the template forks copies itself. Its
// copies are its own children, and it dies with the template (PR_SET_PDEATHSIG), they with it.
class TemplateServer {
 public:
  TemplateServer(void* instance, const char* baseDir, const char* workDir, bool primed)
      : fInstance(instance), fBaseDir(baseDir), fWorkDir(workDir), fPrimed(primed) {
    fClients.emplace_back(channel());
  }
  [[noreturn]] void Serve();

 private:
  using Becoming = void (TemplateServer::*)(int channel, pid_t templatePid);

  void End(Copy* copy, CopyEnd how);
  void EndRunning(CopyEnd how);
  void CollectEnded(const std::vector<struct pollfd>& watched, size_t from);
  bool SpareAlive();
  bool Fork(Copy* child, Becoming become);
  bool ForkCopy(Copy* copy) { return Fork(copy, &TemplateServer::BecomeCopy); }
  void ForkSpare();
  void StartPrimed();
  void HearPrimed();
  void DropPrimed();
  bool PassOnToPrimed(int client);
  void HandOut(int client);
  bool Serve(size_t client);
  [[noreturn]] void Finish();
  void LetGoOfServing();
  void BecomeChild(const char* name, int ownChannel, pid_t templatePid);
  [[noreturn]] void BecomeCopy(int copyChannel, pid_t templatePid);
  [[noreturn]] void BecomePrimed(int templateChannel, pid_t templatePid);

  void* fInstance;
  const char* fBaseDir;  // "" where the sandbox keeps the worker's files off the host's disk
  const char* fWorkDir;
  bool fPrimed;  // this is the primed template, whose one client is the template
  std::vector<os::UniqueFd> fClients;
  std::vector<Copy> fRunning;
  Copy fSpare;
  // The primed template, with the template's end of its channel; ready once it told so.
  Copy fPrimedTemplate;
  bool fPrimedReady = false;
  int fHandedOut = 0;  // copies handed out by this template itself
  // Left unfilled (each holds 1 MiB of data, which a receive writes): zeroing them would cost
  // the template's start, which every batch waits for, two megabytes of page faults.
  std::unique_ptr<gsdll::Message> fRequest = std::make_unique_for_overwrite<gsdll::Message>();
  std::unique_ptr<gsdll::Message> fAnswer = std::make_unique_for_overwrite<gsdll::Message>();
};

// The one way a copy of this template goes. A copy with a temporary space of its own takes
// its files with it; one that ran in the template's work directory leaves them to be removed.
void TemplateServer::End(Copy* copy, CopyEnd how) {
  copy->otherEnd.Reset();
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

// A fork of the template keeps its interpreter, and nothing of its serving: the clients'
// channels and the other children are the template's.
void TemplateServer::LetGoOfServing() {
  for (os::UniqueFd& client : fClients) client.Reset();
  for (Copy* child : {&fSpare, &fPrimedTemplate}) {
    child->otherEnd.Reset();
    child->process.Forget();
  }
  for (Copy& copy : fRunning) copy.process.Forget();
}

// What every fork of the template does first: it names itself, keeps nothing of the
// template's serving, talks on its own channel, and never outlives the template, whose end
// means the adapter is gone. The directories are the template's, which clears them once the
// fork has gone.
void TemplateServer::BecomeChild(const char* name, int ownChannel, pid_t templatePid) {
  prctl(PR_SET_NAME, name);
  LetGoOfServing();
  use_channel(ownChannel);
  at_end(nullptr);
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != templatePid) end_worker(1);
}

// What a fork of the template does as a copy: it names itself a spare, takes a temporary
// space and page memory of its own, tells the adapter of its sandbox and its device, and
// waits to be handed out.
void TemplateServer::BecomeCopy(int copyChannel, pid_t templatePid) {
  BecomeChild(gsdll::kSpareName, copyChannel, templatePid);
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

// The primed template: its page memory its own before it draws (the template's copies take
// theirs from the template's), the link built, its start told; then it serves the template
// as the template serves the adapter.
void TemplateServer::BecomePrimed(int templateChannel, pid_t templatePid) {
  BecomeChild(gsdll::kPrimedName, templateChannel, templatePid);
  if (!take_own_page_memory()) end_worker(1);
  build_cmyk_link(fInstance);
  send(gsdll::DoneReport{0, gsdll::Fault::kNone});
  TemplateServer(fInstance, "", fWorkDir, true).Serve();
}

// A child with a channel of its own, which becomes what `become` makes of it; the other end
// is kept in `child` (for the adapter, where it is a copy).
bool TemplateServer::Fork(Copy* child, Becoming become) {
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return false;
  os::UniqueFd childEnd(ends[0]), otherEnd(ends[1]);
  pid_t templatePid = getpid();
  pid_t pid = fork();
  if (pid == 0) {
    otherEnd.Reset();
    (this->*become)(childEnd.Release(), templatePid);
  }
  if (pid < 0) return false;
  child->process = os::ChildProcess::Forked(pid);
  child->otherEnd = std::move(otherEnd);
  return true;
}

void TemplateServer::ForkSpare() {
  if (!ForkCopy(&fSpare)) End(&fSpare, CopyEnd::kRelease);
}

// Once, after the template's first copies. Copies that share the work directory run one at a
// time, which two forking templates could not keep to.
void TemplateServer::StartPrimed() {
  if (fPrimed || !copies_apart() || fHandedOut != kCopiesBeforePrimed + 1) return;
  if (!Fork(&fPrimedTemplate, &TemplateServer::BecomePrimed)) End(&fPrimedTemplate, CopyEnd::kDrop);
}

// The primed template tells of its start once; from then on it forks the copies, and the
// template's own spare, unprimed, is no longer wanted.
void TemplateServer::HearPrimed() {
  const gsdll::DoneReport* started = nullptr;
  if (gsdll::receive_message(fPrimedTemplate.otherEnd.Get(), fAnswer.get(),
                             os::monotonic_ms() + kPrimedAnswerMs) == gsdll::Received::kMessage)
    started = fAnswer->As<gsdll::DoneReport>();
  if (started == nullptr || started->code != 0) return DropPrimed();
  fPrimedReady = true;
  End(&fSpare, CopyEnd::kDrop);
}

// The primed template is lost: the template forks its copies itself again.
void TemplateServer::DropPrimed() {
  End(&fPrimedTemplate, CopyEnd::kDrop);
  fPrimedReady = false;
  if (!SpareAlive()) {
    End(&fSpare, CopyEnd::kDrop);
    ForkSpare();
  }
}

// The client's fork, made by the primed template: the copy's channel goes on to the client.
bool TemplateServer::PassOnToPrimed(int client) {
  gsdll::ForkedReply forked{};
  if (gsdll::ask_for_fork(fPrimedTemplate.otherEnd.Get(), fAnswer.get(),
                          os::monotonic_ms() + kPrimedAnswerMs, &forked) != gsdll::Forked::kCopy)
    return false;
  gsdll::send_message_with(client, forked, fAnswer->descriptor.Get());
  fAnswer->descriptor.Reset();
  return true;
}

// The client gets a copy: the spare when there is one, else one forked now; then the next
// spare is forked while the copy runs. Copies that share the work directory run one at a
// time, so the one before goes first; a template whose directory is gone (a cleaner took it)
// can serve no such copy: it ends, and the adapter starts another.
void TemplateServer::HandOut(int client) {
  if (fPrimedReady) {
    if (PassOnToPrimed(client)) return;
    DropPrimed();
  }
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
  os::UniqueFd adapterEnd = std::move(handed.otherEnd);
  if (!gsdll::send_message(adapterEnd.Get(), gsdll::HandedOutNotice{}))
    handed.process.Signal(SIGKILL);
  gsdll::send_message_with(client, gsdll::ForkedReply{handed.process.Id()}, adapterEnd.Get());
  fRunning.push_back(std::move(handed));
  fHandedOut++;
  ForkSpare();
  StartPrimed();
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
  // At the end of its channel the primed template ends its own copies; one still building
  // its link has none, and is not waited for.
  End(&fPrimedTemplate, fPrimedReady ? CopyEnd::kCollect : CopyEnd::kDrop);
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
    // Clients, the spare, the primed template's end and (until it is ready) its channel, then
    // the running copies; a descriptor of -1 is passed over.
    watched.clear();
    for (const os::UniqueFd& client : fClients) watched.push_back({client.Get(), POLLIN, 0});
    watched.push_back({fSpare.process.EndDescriptor(), POLLIN, 0});
    watched.push_back({fPrimedTemplate.process.EndDescriptor(), POLLIN, 0});
    watched.push_back({fPrimedReady ? -1 : fPrimedTemplate.otherEnd.Get(), POLLIN, 0});
    for (const Copy& copy : fRunning) watched.push_back({copy.process.EndDescriptor(), POLLIN, 0});
    if (poll(watched.data(), watched.size(), -1) < 0) {
      if (errno == EINTR) continue;
      Finish();
    }
    size_t clients = fClients.size();
    if ((watched[clients].revents & POLLIN) != 0) End(&fSpare, CopyEnd::kDrop);
    if ((watched[clients + 1].revents & POLLIN) != 0)
      DropPrimed();
    else if (watched[clients + 2].revents != 0)
      HearPrimed();
    CollectEnded(watched, clients + 3);
    for (size_t i = clients; i-- > 0;)
      if (watched[i].revents != 0 && !Serve(i)) fClients.erase(fClients.begin() + (long)i);
  }
}

}  // namespace

void serve_copies(void* instance, const char* baseDir, const char* workDir) {
  TemplateServer(instance, baseDir, workDir, false).Serve();
}

}  // namespace gsdll_worker
