/*
 * Runs a message loop for a set of handlers, on a thread started by Run or on whichever thread
 * calls Loop. PostMessage puts a copy of a message in the queue; Loop alternates PollEvents with
 * HandleNext, which takes one message and dispatches it under the looper's lock. Quit ends a
 * running loop through fQuitting, set directly or by a posted kEndLoop. A looper started with Run
 * is deleted by its own thread once Loop returns.
 */
#include <pthread.h>

#include <algorithm>
#include <mutex>
#include <new>
#include <set>
#include <vector>

#include <AppDefs.h>
#include <Looper.h>

#include "looper_threads.h"
#include "message_queue.h"

namespace {

// Sent by Quit from another thread: ends the loop without asking QuitRequested.
constexpr uint32 kEndLoop = '_ELP';

// Every looper that exists, so that a messenger never posts to one that is gone.
std::mutex& registry_mutex() {
  static std::mutex mutex;
  return mutex;
}

std::set<const BLooper*>& living_loopers() {
  static std::set<const BLooper*> loopers;
  return loopers;
}

}  // namespace

BLooper::BLooper(const char* name) : BHandler(name), fLock(name != nullptr ? name : "looper") {
  fQueue = new (std::nothrow) MessageQueue;
  // The looper is its own first handler, so a message posted without a target passes the
  // HasHandler check in HandleNext.
  AddHandler(this);
  std::lock_guard<std::mutex> hold(registry_mutex());
  living_loopers().insert(this);
}

BLooper::~BLooper() {
  {
    // Leaving the registry comes first: PostIfAlive posts under this mutex, so after the erase no
    // messenger can reach the queue deleted below.
    std::lock_guard<std::mutex> hold(registry_mutex());
    living_loopers().erase(this);
  }
  for (BHandler* handler : fHandlers) handler->SetLooper(nullptr);
  fHandlers.clear();
  delete fQueue;
}

bool BLooper::IsAlive(const BLooper* looper) {
  std::lock_guard<std::mutex> hold(registry_mutex());
  return living_loopers().count(looper) != 0;
}

status_t BLooper::PostIfAlive(BLooper* looper, BMessage* message, BHandler* target) {
  // Held through the post as well as the check, so the looper's destructor can't get past its own
  // registry step in between.
  std::lock_guard<std::mutex> hold(registry_mutex());
  if (living_loopers().count(looper) == 0) return B_BAD_PORT;
  return looper->PostMessage(message, target);
}

bool BLooper::Lock() { return fLock.Lock(); }

void BLooper::Unlock() { fLock.Unlock(); }

status_t BLooper::PostMessage(uint32 what) {
  BMessage message(what);
  return PostMessage(&message, nullptr);
}

status_t BLooper::PostMessage(BMessage* message, BHandler* target) {
  if (message == nullptr) return B_BAD_VALUE;
  if (fQueue == nullptr || fQueue->InitCheck() != B_OK) return B_NO_MEMORY;
  if (target == nullptr) target = this;
  if (target->Looper() != this) return B_BAD_HANDLER;
  // The queue owns this copy and the caller keeps the original, which is why the overload above
  // can pass a message from its stack.
  BMessage* copy = new (std::nothrow) BMessage(*message);
  if (copy == nullptr) return B_NO_MEMORY;
  fQueue->Push(copy, target);
  return B_OK;
}

void BLooper::AddHandler(BHandler* handler) {
  if (handler == nullptr || handler->Looper() == this) return;
  if (handler->Looper() != nullptr) handler->Looper()->RemoveHandler(handler);
  fHandlers.push_back(handler);
  handler->SetLooper(this);
}

bool BLooper::RemoveHandler(BHandler* handler) {
  // The looper itself can't be removed, or HandleNext would drop the kEndLoop and B_QUIT_REQUESTED
  // messages meant for it.
  if (handler == nullptr || handler == this) return false;
  auto found = std::find(fHandlers.begin(), fHandlers.end(), handler);
  if (found == fHandlers.end()) return false;
  fHandlers.erase(found);
  handler->SetLooper(nullptr);
  return true;
}

bool BLooper::HasHandler(const BHandler* handler) const {
  return std::find(fHandlers.begin(), fHandlers.end(), handler) != fHandlers.end();
}

bool BLooper::QuitRequested() { return true; }

void BLooper::MessageReceived(BMessage* message) { BHandler::MessageReceived(message); }

void BLooper::DispatchMessage(BMessage* message, BHandler* target) {
  if (message->what == kEndLoop && target == this) {
    fQuitting = true;
    return;
  }
  if (message->what == B_QUIT_REQUESTED && target == this) {
    // This runs on the loop's thread, where BLooper::Quit only sets fQuitting for a running
    // looper, so returning to HandleNext afterwards is still valid.
    if (QuitRequested()) Quit();
    return;
  }
  target->MessageReceived(message);
}

void BLooper::HandleNext() {
  BMessage* message = nullptr;
  BHandler* target = nullptr;
  // The wait happens without the lock, so other threads can take it meanwhile. False means no
  // message came, for instance because the event descriptor became readable, and Loop then goes
  // back to PollEvents.
  if (!fQueue->Next(&message, &target, EventDescriptor())) return;
  Lock();
  // The target may have left the looper, or been deleted, since the message was posted.
  if (HasHandler(target)) DispatchMessage(message, target);
  Unlock();
  delete message;
}

void BLooper::Loop() {
  fThread = find_thread(nullptr);
  fRunning = true;
  while (!fQuitting) {
    Lock();
    PollEvents();
    Unlock();
    // PollEvents may have led to a Quit; without this check HandleNext could wait for a message
    // that never comes.
    if (fQuitting) break;
    HandleNext();
  }
  fRunning = false;
}

void* BLooper::ThreadEntry(void* data) {
  BLooper* looper = static_cast<BLooper*>(data);
  looper->Loop();
  // Read before the delete, as the flag lives in the looper. It decides who joins the thread, Quit
  // or the list of ended threads, since a pthread may be joined only once.
  bool joinedByCaller = looper->fJoinedByCaller;
  delete looper;
  looper_threads_ended(pthread_self(), !joinedByCaller);
  return nullptr;
}

void BLooper::JoinThread(unsigned long thread) { pthread_join((pthread_t)thread, nullptr); }

thread_id BLooper::Run() {
  if (fOwnThread) return B_BAD_VALUE;
  if (fQueue == nullptr || fQueue->InitCheck() != B_OK) return B_NO_MEMORY;
  pthread_t thread;
  fOwnThread = true;
  // Counted before the thread exists, so its ending can't be counted first; a failed create takes
  // the count back.
  looper_threads_started();
  if (pthread_create(&thread, nullptr, ThreadEntry, this) != 0) {
    fOwnThread = false;
    looper_threads_ended(pthread_self(), false);
    return B_NO_MEMORY;
  }
  fPthread = thread;
  // Keeps the low 31 bits so the id can't look like a negative status: 0xc5a00700 becomes
  // 0x45a00700. Joining uses the full value in fPthread.
  return (thread_id)(thread & 0x7fffffff);
}

void BLooper::Quit() {
  if (!fOwnThread) {
    // Never run, or a loop on the caller's own thread (an application): nothing to wait for.
    if (fRunning) {
      fQuitting = true;
      // Wakes a loop that is waiting in the queue and would not notice the flag.
      if (find_thread(nullptr) != fThread) PostMessage(kEndLoop);
      return;
    }
    // Such a looper must come from new, and the caller must not touch it after Quit.
    delete this;
    return;
  }
  // A thread can't join itself, so here the flag ends Loop and ThreadEntry deletes the looper.
  if (fRunning && find_thread(nullptr) == fThread) {
    fQuitting = true;
    return;
  }
  // These go into locals because the looper may already be deleted when the join below is reached.
  pthread_t thread = (pthread_t)fPthread;
  bool anotherJoins = fCallerWaits;
  // Must be set before kEndLoop is posted, because ThreadEntry reads it as soon as Loop returns.
  fJoinedByCaller = true;
  PostMessage(kEndLoop);
  // The thread needs the lock to finish its loop, and may be gone once it has it.
  for (int32 held = fLock.IsLocked() ? fLock.CountLocks() : 0; held > 0; held--) fLock.Unlock();
  if (!anotherJoins) pthread_join(thread, nullptr);
}
