// A process-wide object of the library's: made on first use, and destroyed only when the
// library goes (library_end in sessions.cpp), in the order that end chooses rather than in
// that of static destruction. The holder itself has no destructor, so no static object's end
// can find it gone.
#ifndef ORVENT_GSDLL_LIBRARY_OWNED_H
#define ORVENT_GSDLL_LIBRARY_OWNED_H

#include <pthread.h>

namespace gsdll {

template <typename T>
class LibraryOwned {
 public:
  T& Get() {
    pthread_mutex_lock(&fLock);
    if (fObject == nullptr) fObject = new T;
    T* object = fObject;
    pthread_mutex_unlock(&fLock);
    return *object;
  }
  void Destroy() {
    pthread_mutex_lock(&fLock);
    delete fObject;
    fObject = nullptr;
    pthread_mutex_unlock(&fLock);
  }
  // Held across a fork of the host (pthread_atfork), so that a child never finds it taken by
  // a thread it does not have; null while the object was never made.
  T* LockForFork() {
    pthread_mutex_lock(&fLock);
    return fObject;
  }
  // The object while LockForFork holds the lock.
  T* HeldForFork() const { return fObject; }
  void UnlockAfterFork() { pthread_mutex_unlock(&fLock); }

 private:
  pthread_mutex_t fLock = PTHREAD_MUTEX_INITIALIZER;
  T* fObject = nullptr;
};

}  // namespace gsdll

#endif
