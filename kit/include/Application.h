// The application: the looper of the main thread, and the windows that belong to it.
#ifndef KIT_APPLICATION_H
#define KIT_APPLICATION_H

#include <mutex>
#include <vector>

#include <AppDefs.h>
#include <Looper.h>

class BWindow;

class BApplication : public BLooper {
 public:
  // The signature is a MIME type "application/...". `error` tells B_BAD_VALUE for another
  // signature and B_NO_DISPLAY when no display can be reached (windows need one).
  explicit BApplication(const char* signature, status_t* error = nullptr);
  ~BApplication() override;  // quits the windows still open and waits for their threads

  status_t InitCheck() const { return fStatus; }
  const char* Signature() const { return fSignature; }
  // Runs the message loop in the calling thread until the application quits.
  thread_id Run() override;
  void Quit() override;
  // Asks every window to quit; the application quits once the last one has gone.
  bool QuitRequested() override;

  int32 CountWindows();
  BWindow* WindowAt(int32 index);

 private:
  friend class BWindow;
  void AddWindow(BWindow* window);
  void RemoveWindow(BWindow* window);

  char fSignature[256];
  status_t fStatus;
  std::mutex fWindowsMutex;
  std::vector<BWindow*> fWindows;
  bool fQuitWhenWindowsGone = false;
};

extern BApplication* be_app;

#endif
