// A thread with a message queue: messages posted from any thread are handled one by one, in
// that thread, with the looper locked.
#ifndef KIT_LOOPER_H
#define KIT_LOOPER_H

#include <vector>

#include <Handler.h>
#include <Locker.h>
#include <Message.h>
#include <OS.h>

class MessageQueue;

class BLooper : public BHandler {
 public:
  explicit BLooper(const char* name = nullptr);
  ~BLooper() override;

  // Starts the looper's thread; answers its id, or a negative status.
  virtual thread_id Run();
  // Ends the loop and deletes the looper. From the looper's own thread the looper goes once the
  // current message is handled; from another thread (which holds the lock) the call returns
  // once the thread has ended.
  virtual void Quit();
  // Asked by B_QUIT_REQUESTED; true lets the looper quit.
  virtual bool QuitRequested();
  void MessageReceived(BMessage* message) override;
  // Hands a message to its handler; B_QUIT_REQUESTED for the looper itself asks QuitRequested.
  virtual void DispatchMessage(BMessage* message, BHandler* target);

  bool Lock();
  void Unlock();
  bool IsLocked() const { return fLock.IsLocked(); }
  thread_id LockingThread() const { return fLock.LockingThread(); }
  thread_id Thread() const { return fThread; }
  bool IsRunning() const { return fRunning; }

  // The message is copied. Without a target it goes to the looper itself. B_BAD_HANDLER when
  // the target belongs to another looper.
  status_t PostMessage(uint32 what);
  status_t PostMessage(BMessage* message, BHandler* target = nullptr);

  void AddHandler(BHandler* handler);
  bool RemoveHandler(BHandler* handler);
  bool HasHandler(const BHandler* handler) const;
  int32 CountHandlers() const { return (int32)fHandlers.size(); }

  // Whether the looper still exists, and a post that holds it in existence meanwhile: what a
  // messenger needs, whose looper may be gone.
  static bool IsAlive(const BLooper* looper);
  static status_t PostIfAlive(BLooper* looper, BMessage* message, BHandler* target);

 protected:
  // Runs the loop in the calling thread until Quit; for loopers that own their caller's thread.
  void Loop();
  // A descriptor the loop also waits on, and what it does, locked, before each wait and
  // whenever the descriptor turns readable. A window reads its display events here.
  virtual int EventDescriptor() const { return -1; }
  virtual void PollEvents() {}
  bool IsQuitting() const { return fQuitting; }
  void StopLoop() { fQuitting = true; }
  // Before Run: whoever calls this will wait for the looper's thread to end with
  // JoinThread, once the looper has quit by itself.
  void KeepThreadForCaller() { fJoinedByCaller = fCallerWaits = true; }
  static void JoinThread(unsigned long thread);
  unsigned long NativeThread() const { return fPthread; }

 private:
  static void* ThreadEntry(void* looper);
  void HandleNext();

  BLocker fLock;
  MessageQueue* fQueue;
  std::vector<BHandler*> fHandlers;
  thread_id fThread = -1;
  bool fRunning = false;
  bool fQuitting = false;
  bool fOwnThread = false;  // the loop runs on a thread this looper started
  bool fJoinedByCaller = false;
  bool fCallerWaits = false;  // a caller other than Quit's joins the thread
  unsigned long fPthread = 0;
};

#endif
