// The first bytes of a document, read on a thread of their own while the interpreter starts,
// so that reading and the interpreter's start overlap; the rest is read as it is fed. At most
// kReadAheadBytes are held, whatever the document's length.
#ifndef ORVENT_RENDER_DOCUMENT_READ_AHEAD_H
#define ORVENT_RENDER_DOCUMENT_READ_AHEAD_H

#include <pthread.h>

#include <DataIO.h>

// Enough to keep the reading busy through the interpreter's start, and bounded, so that a
// conversion's memory does not grow with its document.
constexpr size_t kReadAheadBytes = 1 << 20;

class DocumentReadAhead {
 public:
  DocumentReadAhead() = default;
  ~DocumentReadAhead();
  DocumentReadAhead(const DocumentReadAhead&) = delete;
  DocumentReadAhead& operator=(const DocumentReadAhead&) = delete;

  // Reads `source` from its start. Nothing else may use the stream until Wait returns.
  void Start(BPositionIO* source);
  // Waits for the reading; the bytes read (in `*bytes`, valid while this object lives), or
  // the read's negative status. The stream then stands right after them.
  ssize_t Wait(const char** bytes = nullptr);

 private:
  static void* Read(void* self);
  void ReadNow();

  BPositionIO* fSource = nullptr;
  char* fBuffer = nullptr;
  size_t fCapacity = 0;
  ssize_t fRead = 0;
  pthread_t fThread;
  bool fRunning = false;
};

#endif
