#include "gsdll/collector.h"

#include <errno.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "gsdll/library_owned.h"

namespace gsdll {

namespace {

// Without a pidfd (as under valgrind) ends are looked for this often.
constexpr int kLookEveryMs = 10;

struct Ending {
  os::ChildProcess process;
  PrivateDir dir;
  int64_t deadline;
  bool killed = false;
};

// The thread and what it collects. The thread is joined, never detached: the library may be
// unloaded right after, and no thread may still be running its code then.
class Collector {
 public:
  void LockForFork() { pthread_mutex_lock(&fLock); }
  void UnlockAfterFork() { pthread_mutex_unlock(&fLock); }
  void Take(os::ChildProcess process, const PrivateDir& dir, int64_t deadline);
  void Await();

 private:
  static void* Run(void* self);
  void Loop();
  // Collects what has ended and ends what is past its time; whether anything is left.
  bool Sweep();
  void Wake();

  pthread_mutex_t fLock = PTHREAD_MUTEX_INITIALIZER;
  std::vector<Ending> fEndings;
  int fWake = -1;
  pthread_t fThread;
  // The process the thread is of: a host's forked child has a copy of this object, not the
  // thread.
  pid_t fOwner = 0;
  bool fStopping = false;
};

LibraryOwned<Collector> s_collector;

void collect_now(Ending* ending) {
  if (!ending->process.WaitUntil(ending->deadline)) {
    ending->process.Signal(SIGKILL);
    ending->process.WaitUntil(os::kNoDeadline);
  }
  remove_private_dir(&ending->dir);
}

bool Collector::Sweep() {
  pthread_mutex_lock(&fLock);
  int64_t now = os::monotonic_ms();
  for (Ending& ending : fEndings) {
    if (ending.process.Ended()) {
      remove_private_dir(&ending.dir);
      ending.process.Forget();
    } else if (!ending.killed && now >= ending.deadline) {
      ending.process.Signal(SIGKILL);
      ending.killed = true;
    }
  }
  fEndings.erase(std::remove_if(fEndings.begin(), fEndings.end(),
                                [](const Ending& ending) { return !ending.process.Valid(); }),
                 fEndings.end());
  bool left = !fEndings.empty();
  pthread_mutex_unlock(&fLock);
  return left;
}

void Collector::Loop() {
  for (;;) {
    bool left = Sweep();
    pthread_mutex_lock(&fLock);
    if (!left && fStopping) {
      pthread_mutex_unlock(&fLock);
      return;
    }
    std::vector<struct pollfd> watched = {{fWake, POLLIN, 0}};
    int64_t soonest = -1;
    bool blind = false;
    for (const Ending& ending : fEndings) {
      if (ending.process.EndDescriptor() >= 0)
        watched.push_back({ending.process.EndDescriptor(), POLLIN, 0});
      else
        blind = true;
      if (!ending.killed && (soonest < 0 || ending.deadline < soonest)) soonest = ending.deadline;
    }
    pthread_mutex_unlock(&fLock);
    int timeout = -1;
    if (soonest >= 0) timeout = (int)std::max<int64_t>(0, soonest - os::monotonic_ms());
    if (blind && (timeout < 0 || timeout > kLookEveryMs)) timeout = kLookEveryMs;
    poll(watched.data(), watched.size(), timeout);
    uint64_t drained;
    if ((watched[0].revents & POLLIN) != 0) (void)!read(fWake, &drained, sizeof(drained));
  }
}

void* Collector::Run(void* self) {
  static_cast<Collector*>(self)->Loop();
  return nullptr;
}

void Collector::Wake() {
  uint64_t one = 1;
  (void)!write(fWake, &one, sizeof(one));
}

void Collector::Take(os::ChildProcess process, const PrivateDir& dir, int64_t deadline) {
  Ending ending{std::move(process), dir, deadline};
  pthread_mutex_lock(&fLock);
  if (fOwner != getpid()) {
    // A forked host has the object, not its thread: it starts one of its own.
    fOwner = 0;
    fEndings.clear();
    if (fWake >= 0) close(fWake);
    fWake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    fStopping = false;
    // The thread takes none of the host's signals, which its own threads may be holding back.
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    if (fWake >= 0 && pthread_create(&fThread, nullptr, Run, this) == 0) fOwner = getpid();
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
  }
  if (fOwner == 0) {
    pthread_mutex_unlock(&fLock);
    collect_now(&ending);
    return;
  }
  fEndings.push_back(std::move(ending));
  pthread_mutex_unlock(&fLock);
  Wake();
}

void Collector::Await() {
  pthread_mutex_lock(&fLock);
  bool running = fOwner == getpid();
  fStopping = true;
  pthread_mutex_unlock(&fLock);
  if (!running) return;
  Wake();
  pthread_join(fThread, nullptr);
  pthread_mutex_lock(&fLock);
  fOwner = 0;
  close(fWake);
  fWake = -1;
  pthread_mutex_unlock(&fLock);
}

}  // namespace

void collect_in_background(os::ChildProcess process, const PrivateDir& dir, int64_t deadline_ms) {
  s_collector.Get().Take(std::move(process), dir, deadline_ms);
}

void collector_before_fork() {
  if (Collector* collector = s_collector.LockForFork()) collector->LockForFork();
}

void collector_after_fork() {
  if (Collector* collector = s_collector.HeldForFork()) collector->UnlockAfterFork();
  s_collector.UnlockAfterFork();
}

void await_collection() {
  s_collector.Get().Await();
  s_collector.Destroy();
}

}  // namespace gsdll
