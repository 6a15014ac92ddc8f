// A named lock that the thread holding it may take again.
#ifndef KIT_LOCKER_H
#define KIT_LOCKER_H

#include <pthread.h>

#include <OS.h>

class BLocker {
 public:
  BLocker();
  explicit BLocker(const char* name);
  ~BLocker();
  BLocker(const BLocker&) = delete;
  BLocker& operator=(const BLocker&) = delete;

  bool Lock();
  status_t LockWithTimeout(bigtime_t timeout);
  // Only the holder may unlock; a call from any other thread is ignored.
  void Unlock();
  // Whether the calling thread holds the lock.
  bool IsLocked() const;
  thread_id LockingThread() const;
  int32 CountLocks() const;
  const char* Name() const { return fName; }

 private:
  char fName[64];
  pthread_mutex_t fMutex;
  thread_id fOwner = -1;
  int32 fCount = 0;
};

// Holds a BLocker for the life of a scope.
class BAutolock {
 public:
  explicit BAutolock(BLocker& locker) : fLocker(&locker), fLocked(locker.Lock()) {}
  explicit BAutolock(BLocker* locker) : fLocker(locker), fLocked(locker->Lock()) {}
  ~BAutolock() {
    if (fLocked) fLocker->Unlock();
  }
  BAutolock(const BAutolock&) = delete;
  BAutolock& operator=(const BAutolock&) = delete;
  bool IsLocked() const { return fLocked; }

 private:
  BLocker* fLocker;
  bool fLocked;
};

#endif
