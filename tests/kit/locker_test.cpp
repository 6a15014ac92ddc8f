// BLocker and BAutolock: recursion, who holds the lock, timeouts, and mutual exclusion.
#include <string.h>

#include <atomic>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include <Locker.h>
#include <OS.h>

namespace {

// Checks that a BLocker belongs to the thread that locked it, counts nested locks, and can give up
// waiting after a timeout. A holder can lock again without waiting, so contention needs a second
// thread: on_other_thread runs one step and joins it, while OtherHolder keeps the lock held until
// it is released. Results captured by reference are read after the join, which makes them visible
// to the test thread. BAutolock is checked against the same rules, and thread ids get a test of
// their own.
constexpr bigtime_t kShortTimeout = 50000;  // microseconds
constexpr int kIncrements = 200000;

// Runs `body` on another thread and waits for it.
template <typename Body>
void on_other_thread(Body body) {
  std::thread thread(body);
  thread.join();
}

// Holds the lock on its own thread from construction until Release().
class OtherHolder {
 public:
  // Returns only once the other thread has the lock, so a test can count on contention at once.
  // The lock is captured by reference and must outlive this object.
  explicit OtherHolder(BLocker& lock)
      : fThread([this, &lock] {
          lock.Lock();
          // Set after Lock() returns, because the constructor takes it as proof that the lock is
          // held.
          fHeld = true;
          while (!fRelease) snooze(1000);
          // Must happen on this thread, since an unlock from any other is ignored.
          lock.Unlock();
        }) {
    while (!fHeld) snooze(1000);
  }
  ~OtherHolder() { Release(); }
  // May be called early and again by the destructor: after the first join the thread is no longer
  // joinable. The join also means the lock is free on return.
  void Release() {
    fRelease = true;
    if (fThread.joinable()) fThread.join();
  }

 private:
  // Both flags stand before fThread because members are initialised in order of declaration, and
  // the thread uses them as soon as it starts.
  std::atomic<bool> fHeld{false};
  std::atomic<bool> fRelease{false};
  std::thread fThread;
};

TEST(LockerTest, CountsRecursiveLocks) {
  BLocker lock("counting");
  EXPECT_FALSE(lock.IsLocked());
  EXPECT_EQ(lock.CountLocks(), 0);
  EXPECT_EQ(lock.LockingThread(), -1);
  for (int depth = 1; depth <= 3; depth++) {
    EXPECT_TRUE(lock.Lock());
    EXPECT_EQ(lock.CountLocks(), depth);
  }
  // A timeout of zero succeeds here because the holder has nothing to wait for. It counts as the
  // fourth lock.
  EXPECT_EQ(lock.LockWithTimeout(0), B_OK);
  EXPECT_EQ(lock.CountLocks(), 4);
  EXPECT_EQ(lock.LockingThread(), find_thread(nullptr));
  // depth is the count expected after the unlock, so it runs 3, 2, 1, 0.
  for (int depth = 3; depth >= 0; depth--) {
    EXPECT_TRUE(lock.IsLocked());
    lock.Unlock();
    EXPECT_EQ(lock.CountLocks(), depth);
  }
  EXPECT_FALSE(lock.IsLocked());
  EXPECT_EQ(lock.LockingThread(), -1);
  lock.Unlock();  // one too many: ignored
  EXPECT_FALSE(lock.IsLocked());
  EXPECT_TRUE(lock.Lock());
  // Had the surplus unlock taken the count to -1, this would read 0.
  EXPECT_EQ(lock.CountLocks(), 1);
  lock.Unlock();
}

TEST(LockerTest, OnlyTheHolderSeesItLocked) {
  BLocker lock;
  lock.Lock();
  // Starts with the wrong answers, so values that were never written fail the test.
  bool otherSeesLocked = true;
  int32 otherCount = -1;
  on_other_thread([&] {
    otherSeesLocked = lock.IsLocked();
    otherCount = lock.CountLocks();
  });
  EXPECT_FALSE(otherSeesLocked);
  EXPECT_EQ(otherCount, 0);
  EXPECT_TRUE(lock.IsLocked());
  lock.Unlock();
}

TEST(LockerTest, UnlockFromAnotherThreadIsIgnored) {
  BLocker lock;
  lock.Lock();
  on_other_thread([&] { lock.Unlock(); });
  EXPECT_TRUE(lock.IsLocked());
  EXPECT_EQ(lock.CountLocks(), 1);
  status_t otherResult = B_OK;
  // The holder's own view is not enough: the lock must also still keep others out.
  on_other_thread([&] { otherResult = lock.LockWithTimeout(kShortTimeout); });
  EXPECT_EQ(otherResult, B_TIMED_OUT);
  lock.Unlock();
  on_other_thread([&] {
    otherResult = lock.LockWithTimeout(kShortTimeout);
    // Unlocks on the thread that locked, before it ends.
    if (otherResult == B_OK) lock.Unlock();
  });
  EXPECT_EQ(otherResult, B_OK);
}

TEST(LockerTest, LockWithTimeoutWaitsThenTimesOut) {
  BLocker lock;
  OtherHolder holder(lock);
  for (bigtime_t timeout : {(bigtime_t)0, kShortTimeout}) {
    SCOPED_TRACE(timeout);
    bigtime_t start = system_time();
    EXPECT_EQ(lock.LockWithTimeout(timeout), B_TIMED_OUT);
    // Only the lower bound is checked, as scheduling can make any wait longer.
    EXPECT_GE(system_time() - start, timeout);
    EXPECT_FALSE(lock.IsLocked());
  }
  holder.Release();
  EXPECT_EQ(lock.LockWithTimeout(kShortTimeout), B_OK);
  EXPECT_TRUE(lock.IsLocked());
  lock.Unlock();
}

TEST(LockerTest, KeepsTwoThreadsApart) {
  BLocker lock("counter");
  long counter = 0;  // plain, so that only the lock keeps the increments whole
  // One thread locks by hand and the other through BAutolock, so the two ways must exclude each
  // other. Without that, both could read 7 and both write 8, losing an increment.
  auto work = [&](bool scoped) {
    for (int i = 0; i < kIncrements; i++) {
      if (scoped) {
        BAutolock hold(lock);
        counter = counter + 1;
      } else {
        lock.Lock();
        counter = counter + 1;
        lock.Unlock();
      }
    }
  };
  std::thread first(work, false);
  std::thread second(work, true);
  first.join();
  second.join();
  EXPECT_EQ(counter, 2L * kIncrements);
}

TEST(LockerTest, AutolockHoldsForItsScope) {
  BLocker lock;
  {
    BAutolock outer(lock);
    EXPECT_TRUE(outer.IsLocked());
    {
      BAutolock inner(&lock);
      EXPECT_TRUE(inner.IsLocked());
      EXPECT_EQ(lock.CountLocks(), 2);
    }
    EXPECT_EQ(lock.CountLocks(), 1);
  }
  EXPECT_FALSE(lock.IsLocked());
  status_t otherResult = B_ERROR;
  on_other_thread([&] {
    // IsLocked() only speaks for the calling thread, so another one has to show that the lock is
    // really free.
    otherResult = lock.LockWithTimeout(0);
    if (otherResult == B_OK) lock.Unlock();
  });
  EXPECT_EQ(otherResult, B_OK);
}

TEST(LockerTest, KeepsItsName) {
  EXPECT_STREQ(BLocker("EPS Settings Lock").Name(), "EPS Settings Lock");
  EXPECT_STREQ(BLocker(nullptr).Name(), "");
  std::string longName(200, 'n');
  BLocker longLock(longName.c_str());
  // A long name may be cut at a length left open here; what remains must be a non-empty prefix
  // shorter than 200 characters.
  EXPECT_EQ(std::string(longLock.Name()), longName.substr(0, strlen(longLock.Name())));
  EXPECT_GT(strlen(longLock.Name()), 0u);
  EXPECT_LT(strlen(longLock.Name()), longName.size());
}

TEST(ThreadTest, EachThreadHasItsOwnPositiveId) {
  thread_id self = find_thread(nullptr);
  thread_id other = -1;
  on_other_thread([&] { other = find_thread(nullptr); });
  EXPECT_GT(self, 0);
  EXPECT_GT(other, 0);
  EXPECT_NE(self, other);
  EXPECT_EQ(find_thread(nullptr), self);
}

}  // namespace
