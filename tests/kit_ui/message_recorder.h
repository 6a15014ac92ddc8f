// A looper of its own that keeps every message it receives, for tests that check what
// controls send.
#ifndef ORVENT_TESTS_KIT_UI_MESSAGE_RECORDER_H
#define ORVENT_TESTS_KIT_UI_MESSAGE_RECORDER_H

#include <condition_variable>
#include <mutex>
#include <vector>

#include <Looper.h>
#include <Message.h>

namespace kit_ui_test {

struct Received {
  uint32 what;
  int32 value;  // "be:value", or -1 without one
  thread_id thread;
  bool lockedByReceiver;
};

class MessageRecorder : public BLooper {
 public:
  MessageRecorder() : BLooper("recorder") {}
  void MessageReceived(BMessage* message) override {
    Received entry{message->what, -1, find_thread(nullptr), IsLocked()};
    message->FindInt32("be:value", &entry.value);
    std::lock_guard<std::mutex> hold(fMutex);
    fReceived.push_back(entry);
    fArrived.notify_all();
  }
  // Waits until `count` messages came, at most two seconds; a copy of what came, without the
  // markers of Settle.
  std::vector<Received> WaitFor(size_t count) {
    std::unique_lock<std::mutex> hold(fMutex);
    fArrived.wait_for(hold, std::chrono::seconds(2), [&] { return Messages().size() >= count; });
    return Messages();
  }
  // What came once every message posted before this call has been handled: a marker posted
  // now comes after them all.
  std::vector<Received> Settle() {
    int32 sequence = ++fMarkers;
    BMessage marker(kMarker);
    marker.AddInt32("be:value", sequence);
    PostMessage(&marker);
    std::unique_lock<std::mutex> hold(fMutex);
    fArrived.wait_for(hold, std::chrono::seconds(2), [&] {
      for (const Received& entry : fReceived)
        if (entry.what == kMarker && entry.value == sequence) return true;
      return false;
    });
    return Messages();
  }

 private:
  // What came but the markers; called with fMutex held.
  std::vector<Received> Messages() const {
    std::vector<Received> messages;
    for (const Received& entry : fReceived)
      if (entry.what != kMarker) messages.push_back(entry);
    return messages;
  }
  static constexpr uint32 kMarker = 'mark';
  int32 fMarkers = 0;
  std::mutex fMutex;
  std::condition_variable fArrived;
  std::vector<Received> fReceived;
};

// Quits a running recorder from the test's thread.
inline void quit_looper(BLooper* looper) {
  looper->Lock();
  looper->Quit();
}

}  // namespace kit_ui_test

#endif
