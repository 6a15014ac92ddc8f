#include <errno.h>
#include <string.h>
#include <time.h>

#include <Locker.h>

// The owner and the count are written only by the thread that holds the mutex, and a thread
// reading them for itself sees its own writes; that is all IsLocked needs.
BLocker::BLocker() : BLocker("some BLocker") {}

BLocker::BLocker(const char* name) {
  strncpy(fName, name != nullptr ? name : "", sizeof(fName) - 1);
  fName[sizeof(fName) - 1] = '\0';
  pthread_mutex_init(&fMutex, nullptr);
}

BLocker::~BLocker() { pthread_mutex_destroy(&fMutex); }

bool BLocker::Lock() {
  thread_id self = find_thread(nullptr);
  if (__atomic_load_n(&fOwner, __ATOMIC_RELAXED) == self) {
    fCount++;
    return true;
  }
  if (pthread_mutex_lock(&fMutex) != 0) return false;
  __atomic_store_n(&fOwner, self, __ATOMIC_RELAXED);
  fCount = 1;
  return true;
}

status_t BLocker::LockWithTimeout(bigtime_t timeout) {
  thread_id self = find_thread(nullptr);
  if (__atomic_load_n(&fOwner, __ATOMIC_RELAXED) == self) {
    fCount++;
    return B_OK;
  }
  // Measured on the monotonic clock, so that a change of the wall clock neither cuts the
  // wait short nor stretches it.
  struct timespec deadline;
  clock_gettime(CLOCK_MONOTONIC, &deadline);
  if (timeout < 0) timeout = 0;
  deadline.tv_sec += (time_t)(timeout / 1000000);
  deadline.tv_nsec += (long)(timeout % 1000000) * 1000;
  if (deadline.tv_nsec >= 1000000000) {
    deadline.tv_sec++;
    deadline.tv_nsec -= 1000000000;
  }
  int result = pthread_mutex_clocklock(&fMutex, CLOCK_MONOTONIC, &deadline);
  if (result == ETIMEDOUT) return B_TIMED_OUT;
  if (result != 0) return B_ERROR;
  __atomic_store_n(&fOwner, self, __ATOMIC_RELAXED);
  fCount = 1;
  return B_OK;
}

void BLocker::Unlock() {
  if (!IsLocked()) return;
  if (--fCount > 0) return;
  __atomic_store_n(&fOwner, -1, __ATOMIC_RELAXED);
  pthread_mutex_unlock(&fMutex);
}

bool BLocker::IsLocked() const {
  return __atomic_load_n(&fOwner, __ATOMIC_RELAXED) == find_thread(nullptr);
}

thread_id BLocker::LockingThread() const { return __atomic_load_n(&fOwner, __ATOMIC_RELAXED); }

int32 BLocker::CountLocks() const { return IsLocked() ? fCount : 0; }
