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

Copy s_copy;
gsdll::Message s_command;

int open_pidfd(pid_t pid) { return (int)syscall(SYS_pidfd_open, pid, 0); }

// The copy's end is collected and what it left behind removed.
void collect_copy(const char* workDir) {
  if (s_copy.pid > 0) {
    while (waitpid(s_copy.pid, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  if (s_copy.pidfd >= 0) close(s_copy.pidfd);
  s_copy = Copy();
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

[[noreturn]] void become_copy(void* instance, int copyChannel, int adapterEnd,
                              pid_t templatePid) {
  close(adapterEnd);
  close(channel());
  use_channel(copyChannel);
  // Never outlive the template, whose end means the adapter is gone.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != templatePid) end_worker(1);
  if (!take_own_page_memory()) {
    send(gsdll::DoneReport{-100});
    end_worker(1);
  }
  tell_events(true);
  announce_device();
  send(gsdll::DoneReport{0});
  serve_instance(instance);
}

[[noreturn]] void end_template(const char* baseDir, const char* workDir);

// A new copy with a channel of its own, whose other end goes to the adapter. A template whose
// directory is gone (a cleaner took it) can serve no copy: it ends, and the adapter starts
// another.
void fork_copy(void* instance, const char* baseDir, const char* workDir) {
  finish_copy(workDir);
  if (!make_work_dir(workDir)) end_template(baseDir, workDir);
  int ends[2];
  pid_t pid = -1;
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) == 0) {
    pid_t templatePid = getpid();
    pid = fork();
    if (pid == 0) become_copy(instance, ends[0], ends[1], templatePid);
    close(ends[0]);
    if (pid > 0) {
      s_copy = {pid, open_pidfd(pid)};
      send(gsdll::ForkedReport{pid}, nullptr, 0, ends[1]);
    }
    close(ends[1]);
  }
  if (pid <= 0) send(gsdll::ForkedReport{-1});
}

// A copy that is ending as it was told gets its moment; one that is still running is ended.
[[noreturn]] void end_template(const char* baseDir, const char* workDir) {
  finish_copy(workDir);
  remove_work_dir(baseDir);
  end_worker(0);
}

}  // namespace

void serve_copies(void* instance, const char* baseDir, const char* workDir) {
  // Its start ran in the work directory; every copy gets it fresh.
  remove_work_dir(workDir);
  for (;;) {
    struct pollfd watched[2] = {{channel(), POLLIN, 0}, {s_copy.pidfd, POLLIN, 0}};
    int count = s_copy.pidfd >= 0 ? 2 : 1;
    if (poll(watched, count, -1) < 0) {
      if (errno == EINTR) continue;
      end_template(baseDir, workDir);
    }
    if (count == 2 && (watched[1].revents & POLLIN) != 0) collect_copy(workDir);
    if (watched[0].revents == 0) continue;
    if (gsdll::receive_message(channel(), &s_command, -1) != 1 ||
        s_command.As<gsdll::ForkCommand>() == nullptr)
      end_template(baseDir, workDir);
    fork_copy(instance, baseDir, workDir);
  }
}

}  // namespace gsdll_worker
