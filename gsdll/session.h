// One conversion's interpreter, from init to exit: its worker (a template's copy or a
// --single worker), the document router, the feed, the device and its page memory, the
// conversion's limits, and the rule that after an error nothing more is fed. Each thread that
// converts has a session of its own (sessions.h); each conversion starts from a fresh value
// of the per-conversion part. Each function returns 0 or a Ghostscript error code, or one of
// the adapter's faults (gsdll.h).
#ifndef ORVENT_GSDLL_SESSION_H
#define ORVENT_GSDLL_SESSION_H

#include <stddef.h>
#include <stdint.h>

#include <memory>
#include <string>

#include "gsdll/device_buffer.h"
#include "gsdll/device_options.h"
#include "gsdll/document_router.h"
#include "gsdll/feed_memory.h"
#include "gsdll/gsdll.h"
#include "gsdll/protocol.h"
#include "gsdll/template_pool.h"
#include "gsdll/waiting_copy.h"
#include "gsdll/worker_process.h"

namespace gsdll {

// Where a conversion stands.
enum class Phase {
  kIdle,      // no instance
  kStarted,   // the interpreter has started; nothing has begun
  kFeeding,   // begun: the document goes in
  kFinished,  // the document ended early (it quit, or its last wanted page is in)
  kFailed,    // an error: nothing more is fed, and each call answers that error
  kEnded,     // its end was asked for
};

class Session : private DocumentSink {
 public:
  Session();
  ~Session() override;
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  int Init(GSDLL_CALLBACK callback, int argc, char* argv[]);
  int Begin();
  int Continue(const char* bytes, int length);
  // The document is the PDF in the file open at `fd`, whole; in place of its bytes.
  int RunFile(int fd);
  int End();
  int Exit();

  bool Idle() const { return fRun.phase == Phase::kIdle; }
  // In a fork of the host: the session's workers are the parent's, and are let go without
  // being ended; its feed memory, shared with the parent's, is made afresh when next needed.
  void AbandonInChild();
  Device& TheDevice() { return fDevice; }

 private:
  // What one conversion holds; a new conversion starts from a fresh value.
  struct Run {
    Phase phase = Phase::kIdle;
    int failure = 0;  // the code of kFailed, or of the end
    GSDLL_CALLBACK callback = nullptr;
    PageRequest request;
    DeviceOptions options;
    Worker worker;
    TemplateLease lease;  // the template the copy came from
    DocumentRouter router;
    int64_t limitMs = 0;
    int64_t deadlineMs = 0;
    uint64_t temporaryLimit = 0;  // bytes
    // The feed: the slot being filled, what is in it, and whether an answer is due for the
    // batch sent last.
    uint32_t slot = 0;
    size_t batched = 0;
    bool answerDue = false;
    bool deviceOpen = false;      // the worker said its device is open
    // The worker refused the page the document asked for as too large, and the device kept
    // its earlier one: until a later page is taken, a page drawn is not the document's.
    bool pageRefused = false;
    // What a copy kept waiting at its page needs, and the next conversion checks: the bytes
    // handed in, how many of them reached the interpreter, and where the document stands.
    FedBytes fed;
    size_t sent = 0;
    bool closed = false;   // the document is in whole: a PDF ran, or the end was sent
    bool endSent = false;
    int32_t lastPage = 0;  // the number of the page the worker finished last
    int32_t documentPages = -1;
    bool atPage = false;   // the copy stays at its last page: it was not answered
    os::SharedMemory pageMemory;  // the page as the last size told it
    SizeReport pageSize{};
    bool pdf = false;      // the document is a PDF, which ran whole
    FileIdentity file;     // the PDF's file, where the host handed one
    // A copy kept waiting that this conversion may go on with, once its bytes have proved to
    // be the ones the copy was fed: `matched` of them so far. Until then nothing is fed.
    std::unique_ptr<WaitingCopy> candidate;
    size_t matched = 0;
    bool resumed = false;  // it went on: the rest of the document is fed to it as it comes
  };

  // How waiting for a command's answer ended.
  enum class Answer { kDone, kLastPage, kTimedOut, kOverLimit, kBroken };
  enum class Handled { kGoOn, kLastPage, kBroken };

  // DocumentSink: where the router sends the document.
  int Feed(const char* bytes, size_t length) override;
  int RunPdf(int document) override;

  int StartInterpreter(char* const arguments[]);
  int StartAndAwaitInterpreter(char* const arguments[]);
  int StartFresh();
  int BeginDocument();
  int Take(const char* bytes, size_t length);
  int TakeAgainstWaiting(const char* bytes, size_t length);
  int GoOnAfresh(size_t known, const char* bytes, size_t length);
  bool GoOnWithWaiting();
  bool TakeWaitingCopy(char* const arguments[]);
  bool KeepWaiting();
  void TellSize();
  // Sends the command, with the descriptor where its kind carries one, and waits for its
  // answer.
  template <typename Command>
  int Exchange(const Command& command, int descriptor = -1);
  int Await();
  Answer AwaitAnswer(int* code);
  Handled HandleEvent();
  Handled PassInput(const StdinRequest& request);
  void PassDevice(const DeviceReport& report);
  void PassSize(const SizeReport& size);
  Handled PassPage(const PageReport& report);
  void PassRefusal(const PageRefusedReport& refused);
  void CloseDevice();
  int SendBatch();
  int CollectBatch();
  int Flush();
  int Outcome(int code);
  int Fail(int code);
  void ShowDevice();
  uint64_t TemporaryBytes() const;
  bool PassedTemporaryLimit(int code) const;
  void Release();

  FeedMemory fFeed;
  Device fDevice;
  std::unique_ptr<Message> fMessage;
  std::unique_ptr<char[]> fInput;  // the callback's answer to a stdin request
  Run fRun;
};

}  // namespace gsdll

#endif
