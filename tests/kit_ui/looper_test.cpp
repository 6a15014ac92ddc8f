// Loopers, messengers and messages: what arrives where, in which thread, and what happens
// when the looper is gone.
#include <gtest/gtest.h>

#include <atomic>

#include <AppDefs.h>
#include <Messenger.h>

#include "kit_ui/message_recorder.h"

using kit_ui_test::MessageRecorder;
using kit_ui_test::Received;

namespace {

// The destructor writes through a pointer the test passes in, so the flag must outlive the looper;
// the tests keep it on their own stack and wait for it to turn true before they return. The flag
// is atomic because the looper's thread may set it while the test's thread polls it.
class DeletionWatcher : public BLooper {
 public:
  explicit DeletionWatcher(std::atomic<bool>* deleted, bool allowQuit = true)
      : BLooper("watcher"), fDeleted(deleted), fAllowQuit(allowQuit) {}
  ~DeletionWatcher() override { *fDeleted = true; }
  bool QuitRequested() override { return fAllowQuit; }
  void MessageReceived(BMessage* message) override {
    // The permission is set before the count goes up. Each message that gets here counts, whatever
    // its code, so a test can use the count to see that the loop has moved on.
    if (message->what == 'allw') fAllowQuit = true;
    fReceived++;
  }
  int Received() const { return fReceived; }

 private:
  std::atomic<bool>* fDeleted;
  bool fAllowQuit;
  std::atomic<int> fReceived{0};
};

// Polls up to 200 times with 10000 microseconds between looks, about two seconds, and reads the
// flag once more at the end.
bool wait_until(const std::atomic<bool>& flag) {
  for (int i = 0; i < 200 && !flag; i++) snooze(10000);
  return flag;
}

}  // namespace

TEST(Looper, HandlesPostedMessagesInOrderOnItsOwnThreadWhileLocked) {
  MessageRecorder* recorder = new MessageRecorder;
  ASSERT_GT(recorder->Run(), 0);
  for (uint32 what : {'one ', 'two ', 'thre'}) ASSERT_EQ(recorder->PostMessage(what), B_OK);
  std::vector<Received> got = recorder->WaitFor(3);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].what, (uint32)'one ');
  EXPECT_EQ(got[1].what, (uint32)'two ');
  EXPECT_EQ(got[2].what, (uint32)'thre');
  for (const Received& entry : got) {
    // find_thread(nullptr) names the calling thread: here that of the test, in the recorder's
    // entry the one that ran MessageReceived.
    EXPECT_NE(entry.thread, find_thread(nullptr));
    EXPECT_TRUE(entry.lockedByReceiver);
  }
  kit_ui_test::quit_looper(recorder);
}

TEST(Looper, QuitFromAnotherThreadReturnsOnceTheLooperIsGone) {
  std::atomic<bool> deleted{false};
  DeletionWatcher* looper = new DeletionWatcher(&deleted);
  looper->Run();
  // Quit() wants the looper locked by its caller. The flag is checked right after it without any
  // waiting, since the return of Quit() is itself what is tested.
  looper->Lock();
  looper->Quit();
  EXPECT_TRUE(deleted);
}

TEST(Looper, QuitRequestedDecidesWhetherQuitRequestEndsIt) {
  std::atomic<bool> deleted{false};
  DeletionWatcher* looper = new DeletionWatcher(&deleted, false);
  BMessenger messenger(looper);
  looper->Run();
  ASSERT_EQ(messenger.SendMessage(B_QUIT_REQUESTED), B_OK);
  // Messages are handled in order, so once 'ping' has been counted the quit request before it has
  // been answered. Without it the check for deletion could pass merely because the request was
  // still queued.
  ASSERT_EQ(messenger.SendMessage('ping'), B_OK);
  for (int i = 0; i < 200 && looper->Received() == 0; i++) snooze(10000);
  EXPECT_FALSE(deleted) << "a refused quit request must leave the looper running";
  // Must go ahead of the second quit request, so that QuitRequested() already finds the permission
  // when it is asked.
  ASSERT_EQ(messenger.SendMessage('allw'), B_OK);
  ASSERT_EQ(messenger.SendMessage(B_QUIT_REQUESTED), B_OK);
  EXPECT_TRUE(wait_until(deleted));
}

TEST(Messenger, ReportsAGoneLooperInsteadOfPostingToIt) {
  MessageRecorder* recorder = new MessageRecorder;
  recorder->Run();
  BMessenger messenger(recorder);
  EXPECT_TRUE(messenger.IsValid());
  // Returns once the looper is gone, so the messenger can be questioned at once.
  kit_ui_test::quit_looper(recorder);
  EXPECT_FALSE(messenger.IsValid());
  EXPECT_EQ(messenger.SendMessage('late'), B_BAD_PORT);
}

TEST(Messenger, NeedsAHandlerThatBelongsToALooper) {
  BHandler loose("loose");
  status_t status = B_OK;
  BMessenger messenger(&loose, nullptr, &status);
  EXPECT_EQ(status, B_BAD_HANDLER);
  EXPECT_FALSE(messenger.IsValid());
  EXPECT_EQ(messenger.SendMessage('none'), B_BAD_PORT);
}

TEST(Looper, RefusesHandlersOfOthersAndDropsMessagesForHandlersThatLeft) {
  class Counting : public BHandler {
   public:
    std::atomic<int> fCount{0};
    void MessageReceived(BMessage*) override { fCount++; }
  };
  MessageRecorder* first = new MessageRecorder;
  MessageRecorder* second = new MessageRecorder;
  Counting handler;
  first->AddHandler(&handler);
  BMessage message('test');
  EXPECT_EQ(second->PostMessage(&message, &handler), B_BAD_HANDLER);
  // Posted while it belongs, gone before the loop runs: not delivered.
  EXPECT_EQ(first->PostMessage(&message, &handler), B_OK);
  first->RemoveHandler(&handler);
  first->Run();
  // The marker of Settle is queued behind the 'test' message, so a count of zero afterwards means
  // the message was dropped and not that it is still waiting.
  first->Settle();
  EXPECT_EQ(handler.fCount, 0);
  kit_ui_test::quit_looper(first);
  delete second;  // never run: deleting it directly is allowed
}

TEST(Message, KeepsNamedIntegersAndCopiesThem) {
  BMessage message('abcd');
  EXPECT_EQ(message.AddInt32("be:value", 1), B_OK);
  EXPECT_EQ(message.AddInt32("be:value", 7), B_OK) << "adding again replaces";
  // Copied after the second AddInt32, so the copy must hold 7 and a single field; two fields would
  // mean that the second value had been added beside the first.
  BMessage copy(message);
  int32 value = 0;
  EXPECT_EQ(copy.FindInt32("be:value", &value), B_OK);
  EXPECT_EQ(value, 7);
  EXPECT_EQ(copy.what, (uint32)'abcd');
  EXPECT_EQ(copy.CountFields(), 1);
  EXPECT_EQ(copy.FindInt32("other", &value), B_NAME_NOT_FOUND);
  EXPECT_EQ(message.AddInt32("a name of more than thirty-one characters", 1), B_BAD_VALUE);
}
