#include "gsdll/ending_workers.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <new>

namespace gsdll {

namespace {

struct Ending {
  WorkerProcess worker;
  PrivateDir dir;
};

// The thread collecting the last worker handed over. It is joined, never detached: the
// library may be unloaded right after, and no thread may still be running its code then.
pthread_mutex_t s_lock = PTHREAD_MUTEX_INITIALIZER;
pthread_t s_thread;
// The process the thread is of: a host's forked child has a copy of this slot, not the thread.
pid_t s_owner = 0;

// A moment for the worker to remove its directory and go, then it is ended; what it left
// is removed once it is gone.
void collect(Ending* ending) {
  reap_worker(&ending->worker);
  remove_private_dir(&ending->dir);
}

void* collect_on_thread(void* argument) {
  auto* ending = static_cast<Ending*>(argument);
  collect(ending);
  delete ending;
  return nullptr;
}

// Only with the lock held.
void join_thread() {
  if (s_owner == getpid()) pthread_join(s_thread, nullptr);
  s_owner = 0;
}

struct EndingWorkersRelease {
  ~EndingWorkersRelease() { await_ending_workers(); }
} s_release;

}  // namespace

void end_worker_in_background(WorkerProcess* worker, PrivateDir* dir) {
  // The signal goes now, so the document stops at once; only the wait is left to the thread.
  // The worker removes its own directory on it, so nothing is left should the host end
  // before the thread is done.
  signal_worker(worker, SIGTERM);
  auto* ending = new (std::nothrow) Ending{*worker, *dir};
  if (ending == nullptr) {
    kill_worker(worker);
    remove_private_dir(dir);
    return;
  }
  *worker = WorkerProcess();
  dir->path[0] = '\0';
  pthread_mutex_lock(&s_lock);
  // The one before went long ago, as a rule: a conversion lies between the two.
  join_thread();
  // The thread takes none of the host's signals, which its own threads may be holding back.
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before);
  bool started = pthread_create(&s_thread, nullptr, collect_on_thread, ending) == 0;
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  if (started)
    s_owner = getpid();
  else
    collect_on_thread(ending);
  pthread_mutex_unlock(&s_lock);
}

void await_ending_workers() {
  pthread_mutex_lock(&s_lock);
  join_thread();
  pthread_mutex_unlock(&s_lock);
}

}  // namespace gsdll
