#include "gsdll/ending_workers.h"

#include <pthread.h>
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

void collect(Ending* ending) {
  kill_worker(&ending->worker);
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
  signal_worker_end(worker);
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
  if (pthread_create(&s_thread, nullptr, collect_on_thread, ending) == 0)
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
