#include "gsdll/worker/template_server.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>

#include <ghostscript/ierrors.h>

#include "gsdll/protocol.h"
#include "gsdll/worker/display_callbacks.h"
#include "gsdll/worker/interpreter_commands.h"
#include "gsdll/worker/work_dir.h"
#include "gsdll/worker/worker_channel.h"
#include "gsdll/worker_mode.h"
#include "os/child_process.h"

namespace gsdll_worker {

namespace {

// A copy that was told to end, or was ended, gets this long before it is ended for good.
constexpr int kCopyEndLimitMs = 2000;

// A copy: the one that runs a document, or the spare forked ahead for the next conversion,
// which has taken its page memory and waits, with its channel's other end kept here until
// it is asked for. Only the running copy touches the work directory.
struct Copy {
  os::ChildProcess process;
  os::UniqueFd adapterEnd;  // a spare's: the adapter's end of its channel
};

enum class CopyEnd {
  kCollect,  // it was told to end, or was ended: a moment, then SIGKILL, then its files go
  kDrop,     // a spare that ended, or cannot be told from one that did: SIGKILL, collected
  kRelease,  // a spare let go as the template ends: its channel closes and it ends by itself
};

class TemplateServer {
 public:
  TemplateServer(void* instance, const char* baseDir, const char* workDir)
      : fInstance(instance), fBaseDir(baseDir), fWorkDir(workDir) {}
  [[noreturn]] void Serve();

 private:
  void End(Copy* copy, CopyEnd how);
  bool SpareAlive();
  bool ForkCopy(Copy* copy);
  void ForkSpare();
  void HandOut();
  [[noreturn]] void Finish();
  [[noreturn]] void BecomeCopy(int copyChannel, pid_t templatePid);

  void* fInstance;
  const char* fBaseDir;
  const char* fWorkDir;
  Copy fRunning;
  Copy fSpare;
  std::unique_ptr<gsdll::Message> fRequest = std::make_unique<gsdll::Message>();
};

// The one way a copy of this template goes.
void TemplateServer::End(Copy* copy, CopyEnd how) {
  copy->adapterEnd.Reset();
  if (copy->process.Valid()) {
    switch (how) {
      case CopyEnd::kCollect:
        if (!copy->process.WaitUntil(os::monotonic_ms() + kCopyEndLimitMs))
          copy->process.Signal(SIGKILL);
        copy->process.WaitUntil(os::kNoDeadline);
        remove_work_dir(fWorkDir);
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

bool TemplateServer::SpareAlive() {
  return fSpare.process.Valid() && !fSpare.process.Ended();
}

// What a fork of the template does: it names itself a spare, takes page memory of its own,
// tells the adapter of its device, and waits to be handed out.
void TemplateServer::BecomeCopy(int copyChannel, pid_t templatePid) {
  prctl(PR_SET_NAME, gsdll::kSpareName);
  close(channel());
  fRunning.process.Forget();
  fSpare.process.Forget();
  use_channel(copyChannel);
  // The directory is the template's, which clears it once the copy has gone.
  at_end(nullptr);
  // Never outlive the template, whose end means the adapter is gone.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != templatePid) end_worker(1);
  if (!take_own_page_memory()) {
    send(gsdll::DoneReport{gs_error_Fatal, gsdll::Fault::kWorkerLost});
    end_worker(1);
  }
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

// The adapter gets a copy: the spare when there is one, else one forked now; then the next
// spare is forked while the copy runs. A template whose directory is gone (a cleaner took
// it) can serve no copy: it ends, and the adapter starts another.
void TemplateServer::HandOut() {
  End(&fRunning, CopyEnd::kCollect);
  if (!make_work_dir(fWorkDir)) Finish();
  if (!SpareAlive()) End(&fSpare, CopyEnd::kDrop);
  if (fSpare.process.Valid()) {
    fRunning = std::move(fSpare);
    fSpare = Copy();
  } else if (!ForkCopy(&fRunning)) {
    send(gsdll::ForkedReply{-1});
    return;
  }
  // The copy hears it was handed out through the end of its channel that the adapter gets.
  os::UniqueFd adapterEnd = std::move(fRunning.adapterEnd);
  if (!gsdll::send_message(adapterEnd.Get(), gsdll::HandedOutNotice{}))
    fRunning.process.Signal(SIGKILL);
  send_with(gsdll::ForkedReply{fRunning.process.Id()}, adapterEnd.Get());
  ForkSpare();
}

// A copy that is ending as it was told gets its moment; one that is still running is ended.
void TemplateServer::Finish() {
  End(&fSpare, CopyEnd::kRelease);
  End(&fRunning, CopyEnd::kCollect);
  remove_work_dir(fBaseDir);
  end_worker(0);
}

void TemplateServer::Serve() {
  // Its start ran in the work directory; every copy gets it fresh. The first spare is forked
  // with the directory there, as a process may look for its TMPDIR as it starts (valgrind's
  // does).
  remove_work_dir(fWorkDir);
  if (!make_work_dir(fWorkDir)) Finish();
  ForkSpare();
  for (;;) {
    // A copy's descriptor is watched only while it has one: poll passes over a negative one.
    struct pollfd watched[3] = {{channel(), POLLIN, 0},
                                {fRunning.process.EndDescriptor(), POLLIN, 0},
                                {fSpare.process.EndDescriptor(), POLLIN, 0}};
    if (poll(watched, 3, -1) < 0) {
      if (errno == EINTR) continue;
      Finish();
    }
    if ((watched[1].revents & POLLIN) != 0) End(&fRunning, CopyEnd::kCollect);
    if ((watched[2].revents & POLLIN) != 0) End(&fSpare, CopyEnd::kDrop);
    if (watched[0].revents == 0) continue;
    // The end of the channel is the adapter's end: the template goes with its copies.
    if (gsdll::receive_message(channel(), fRequest.get(), os::kNoDeadline) !=
        gsdll::Received::kMessage)
      Finish();
    bool handled = gsdll::dispatch(
        *fRequest, gsdll::Handle{[this](const gsdll::ForkRequest&, gsdll::Message&) {
          HandOut();
          return true;
        }},
        false);
    if (!handled) Finish();
  }
}

}  // namespace

void serve_copies(void* instance, const char* baseDir, const char* workDir) {
  TemplateServer(instance, baseDir, workDir).Serve();
}

}  // namespace gsdll_worker
