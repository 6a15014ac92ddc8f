#include "gsdll/sessions.h"

#include <pthread.h>

#include <memory>
#include <vector>

#include "gsdll/collector.h"
#include "gsdll/library_owned.h"
#include "gsdll/template_pool.h"

namespace gsdll {

namespace {

// Every session made, in use or waiting for the next conversion. Sessions are never freed
// before the library goes, so their devices' handles stay valid.
class Sessions {
 public:
  Session* Take() {
    pthread_mutex_lock(&fLock);
    Session* taken = nullptr;
    for (Entry& entry : fEntries)
      if (!entry.inUse) {
        taken = entry.session.get();
        entry.inUse = true;
        break;
      }
    if (taken == nullptr) {
      fEntries.push_back({std::make_unique<Session>(), true});
      taken = fEntries.back().session.get();
    }
    pthread_mutex_unlock(&fLock);
    return taken;
  }

  void GiveBack(Session* session) {
    pthread_mutex_lock(&fLock);
    for (Entry& entry : fEntries)
      if (entry.session.get() == session) entry.inUse = false;
    pthread_mutex_unlock(&fLock);
  }

  Device* DeviceOf(const char* handle) {
    pthread_mutex_lock(&fLock);
    Device* found = nullptr;
    for (Entry& entry : fEntries)
      if (entry.session->TheDevice().Handle() == handle) found = &entry.session->TheDevice();
    pthread_mutex_unlock(&fLock);
    return found;
  }

  void LockForFork() { pthread_mutex_lock(&fLock); }
  void UnlockAfterFork() { pthread_mutex_unlock(&fLock); }
  // The child has none of the parent's threads: their conversions are let go, and no session
  // keeps memory it shares with the parent's.
  void AbandonAllInChild() {
    for (Entry& entry : fEntries) {
      entry.session->AbandonInChild();
      entry.inUse = false;
    }
    pthread_mutex_unlock(&fLock);
  }

  void EndAll() {
    pthread_mutex_lock(&fLock);
    // Whatever still runs belongs to a thread that never ended its conversion.
    for (Entry& entry : fEntries)
      if (!entry.session->Idle()) entry.session->Exit();
    fEntries.clear();
    pthread_mutex_unlock(&fLock);
  }

 private:
  struct Entry {
    std::unique_ptr<Session> session;
    bool inUse;
  };
  pthread_mutex_t fLock = PTHREAD_MUTEX_INITIALIZER;
  std::vector<Entry> fEntries;
};

LibraryOwned<Sessions> s_sessions;

Sessions& sessions() { return s_sessions.Get(); }

// The calling thread's session; a plain pointer, which a thread's end leaves behind unused.
thread_local Session* t_session = nullptr;

// A host that forks: its child shares the templates whose copies run apart, and lets go of
// everything else of the parent's (pthread_atfork). Every lock the library keeps is held
// across the fork, in one order, so that the child finds none taken by a thread it lacks.
void before_fork() {
  if (Sessions* all = s_sessions.LockForFork()) all->LockForFork();
  templates_before_fork();
  collector_before_fork();
}

void after_fork_in_parent() {
  collector_after_fork();
  templates_after_fork_in_parent();
  if (Sessions* all = s_sessions.HeldForFork()) all->UnlockAfterFork();
  s_sessions.UnlockAfterFork();
}

void after_fork_in_child() {
  collector_after_fork();
  templates_after_fork_in_child();
  if (Sessions* all = s_sessions.HeldForFork()) all->AbandonAllInChild();
  s_sessions.UnlockAfterFork();
  t_session = nullptr;
}

// The library's end, however it comes: unloaded by its host, or the host's end. Its start
// registers the fork handlers, which glibc drops again when the library is unloaded.
struct LibraryEnd {
  LibraryEnd() { pthread_atfork(before_fork, after_fork_in_parent, after_fork_in_child); }
  ~LibraryEnd() { end_all_sessions(); }
} s_libraryEnd;

}  // namespace

Session* take_session() {
  if (t_session != nullptr) return t_session->Idle() ? t_session : nullptr;
  t_session = sessions().Take();
  return t_session;
}

Session* current_session() { return t_session; }

void give_back_session() {
  if (t_session == nullptr || !t_session->Idle()) return;
  sessions().GiveBack(t_session);
  t_session = nullptr;
}

Device* device_of(const char* handle) { return sessions().DeviceOf(handle); }

void end_all_sessions() {
  sessions().EndAll();
  s_sessions.Destroy();
  end_templates();
  await_collection();
  t_session = nullptr;
}

}  // namespace gsdll
