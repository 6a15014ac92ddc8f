#include "gsdll/worker/template_server.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "gsdll/protocol.h"
#include "gsdll/worker_mode.h"
#include "gsdll/worker/display_callbacks.h"
#include "gsdll/worker/interpreter_commands.h"
#include "gsdll/worker/work_dir.h"
#include "gsdll/worker/worker_channel.h"

namespace gsdll_worker {

namespace {

// A copy that was told to end, or was ended, gets this long before it is ended for good.
constexpr int kCopyEndLimitMs = 2000;

struct Copy {
  pid_t pid = -1;
  int pidfd = -1;  // readable once it has ended
};

// The copy that runs a document, and the one forked ahead for the next conversion, which has
// taken its page memory and waits, with its channel's other end kept here until it is asked
// for. Only the running copy touches the work directory.
Copy s_copy;
struct Spare {
  Copy process;
  int adapterEnd = -1;
};
Spare s_spare;
gsdll::Message s_command;

int open_pidfd(pid_t pid) { return (int)syscall(SYS_pidfd_open, pid, 0); }

void reap(Copy* copy) {
  if (copy->pid > 0) {
    while (waitpid(copy->pid, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  if (copy->pidfd >= 0) close(copy->pidfd);
  *copy = Copy();
}

// The copy's end is collected and what it left behind removed.
void collect_copy(const char* workDir) {
  reap(&s_copy);
  remove_work_dir(workDir);
}

// Whether the copy ends within the limit: on its descriptor, or, where the system gives none
// (as under valgrind), by looking now and then.
bool copy_ends_in_time() {
  if (s_copy.pidfd >= 0) {
    struct pollfd ended = {s_copy.pidfd, POLLIN, 0};
    return poll(&ended, 1, kCopyEndLimitMs) > 0;
  }
  for (int waited = 0; waited < kCopyEndLimitMs; waited += 10) {
    if (waitpid(s_copy.pid, nullptr, WNOHANG) == s_copy.pid) {
      s_copy.pid = -1;
      return true;
    }
    usleep(10 * 1000);
  }
  return false;
}

// Waits a while for the running copy to end (it was told to, or it was ended), then ends it.
void finish_copy(const char* workDir) {
  if (s_copy.pid <= 0) return;
  if (!copy_ends_in_time()) kill(s_copy.pid, SIGKILL);
  collect_copy(workDir);
}

// A spare that ended (it could not take its page memory), or cannot be told from one that
// did, is ended and collected; it left nothing.
void drop_spare() {
  if (s_spare.adapterEnd >= 0) close(s_spare.adapterEnd);
  s_spare.adapterEnd = -1;
  if (s_spare.process.pid > 0) kill(s_spare.process.pid, SIGKILL);
  reap(&s_spare.process);
}

bool spare_alive() {
  if (s_spare.process.pid <= 0) return false;
  if (s_spare.process.pidfd >= 0) {
    struct pollfd ended = {s_spare.process.pidfd, POLLIN, 0};
    return poll(&ended, 1, 0) == 0;
  }
  return waitpid(s_spare.process.pid, nullptr, WNOHANG) == 0;
}

// Told to go: its channel's end closes, and the spare, waiting for a command, ends by itself,
// while the template goes on; it never outlives the template in any case.
void release_spare() {
  if (s_spare.adapterEnd >= 0) close(s_spare.adapterEnd);
  s_spare.adapterEnd = -1;
  if (s_spare.process.pidfd >= 0) close(s_spare.process.pidfd);
  s_spare.process = Copy();
}

[[noreturn]] void become_copy(void* instance, int copyChannel, int adapterEnd,
                              pid_t templatePid) {
  prctl(PR_SET_NAME, gsdll::kSpareName);
  close(adapterEnd);
  close(channel());
  if (s_copy.pidfd >= 0) close(s_copy.pidfd);
  use_channel(copyChannel);
  // The directory is the template's, which clears it once the copy has gone.
  at_end(nullptr);
  // Never outlive the template, whose end means the adapter is gone.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != templatePid) end_worker(1);
  if (!take_own_page_memory()) {
    send(gsdll::DoneReport{-100});
    end_worker(1);
  }
  tell_events(true);
  announce_device();
  // Ready only once handed out, so that a copy the adapter has is never still a spare.
  receive<gsdll::HandedOutCommand>();
  prctl(PR_SET_NAME, gsdll::kCopyName);
  send(gsdll::DoneReport{0});
  serve_instance(instance);
}

// A new copy with a channel of its own; the other end is for the adapter.
bool fork_new_copy(void* instance, Copy* copy, int* adapterEnd) {
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return false;
  pid_t templatePid = getpid();
  pid_t pid = fork();
  if (pid == 0) become_copy(instance, ends[0], ends[1], templatePid);
  close(ends[0]);
  if (pid < 0) {
    close(ends[1]);
    return false;
  }
  *copy = {pid, open_pidfd(pid)};
  *adapterEnd = ends[1];
  return true;
}

void fork_spare(void* instance) {
  if (!fork_new_copy(instance, &s_spare.process, &s_spare.adapterEnd)) s_spare = Spare();
}

[[noreturn]] void end_template(const char* baseDir, const char* workDir);

// The adapter gets a copy: the spare when there is one, else one forked now; then the next
// spare is forked while the copy runs. A template whose directory is gone (a cleaner took
// it) can serve no copy: it ends, and the adapter starts another.
void hand_out_copy(void* instance, const char* baseDir, const char* workDir) {
  finish_copy(workDir);
  if (!make_work_dir(workDir)) end_template(baseDir, workDir);
  if (!spare_alive()) drop_spare();
  int adapterEnd = -1;
  if (s_spare.process.pid > 0) {
    s_copy = s_spare.process;
    adapterEnd = s_spare.adapterEnd;
    s_spare = Spare();
  } else if (!fork_new_copy(instance, &s_copy, &adapterEnd)) {
    send(gsdll::ForkedReport{-1});
    return;
  }
  // The copy hears it was handed out through the end of its channel that the adapter gets.
  if (!gsdll::send_message(adapterEnd, gsdll::HandedOutCommand{}))
    kill(s_copy.pid, SIGKILL);
  send(gsdll::ForkedReport{s_copy.pid}, nullptr, 0, adapterEnd);
  close(adapterEnd);
  fork_spare(instance);
}

// A copy that is ending as it was told gets its moment; one that is still running is ended.
[[noreturn]] void end_template(const char* baseDir, const char* workDir) {
  release_spare();
  finish_copy(workDir);
  remove_work_dir(baseDir);
  end_worker(0);
}

}  // namespace

void serve_copies(void* instance, const char* baseDir, const char* workDir) {
  // Its start ran in the work directory; every copy gets it fresh. The first spare is forked
  // with the directory there, as a process may look for its TMPDIR as it starts (valgrind's
  // does).
  remove_work_dir(workDir);
  if (!make_work_dir(workDir)) end_template(baseDir, workDir);
  fork_spare(instance);
  for (;;) {
    // A copy's descriptor is watched only while it has one: poll passes over a negative one.
    struct pollfd watched[3] = {{channel(), POLLIN, 0},
                                {s_copy.pidfd, POLLIN, 0},
                                {s_spare.process.pidfd, POLLIN, 0}};
    if (poll(watched, 3, -1) < 0) {
      if (errno == EINTR) continue;
      end_template(baseDir, workDir);
    }
    if ((watched[1].revents & POLLIN) != 0) collect_copy(workDir);
    if ((watched[2].revents & POLLIN) != 0) drop_spare();
    if (watched[0].revents == 0) continue;
    if (gsdll::receive_message(channel(), &s_command, -1) != 1 ||
        s_command.As<gsdll::ForkCommand>() == nullptr)
      end_template(baseDir, workDir);
    hand_out_copy(instance, baseDir, workDir);
  }
}

}  // namespace gsdll_worker
