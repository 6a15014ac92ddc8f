#include "render/document_read_ahead.h"

#include <signal.h>
#include <stdlib.h>

#include <algorithm>

DocumentReadAhead::~DocumentReadAhead() {
  Wait();
  free(fBuffer);
}

void DocumentReadAhead::Start(BPositionIO* source) {
  Wait();
  free(fBuffer);
  fSource = source;
  fRead = 0;
  // A short document takes only its own length.
  off_t length = -1;
  if (source->GetSize(&length) != B_OK || length < 0) length = (off_t)kReadAheadBytes;
  fCapacity = (size_t)std::min<off_t>(length, (off_t)kReadAheadBytes);
  fBuffer = fCapacity > 0 ? static_cast<char*>(malloc(fCapacity)) : nullptr;
  if (fBuffer == nullptr) fCapacity = 0;
  // The reading thread takes none of the process's signals, which go to the host's own
  // threads: those may hold them back for a moment, as the adapter does while it starts a
  // worker, and a signal taken here meanwhile would end the host in the middle of that.
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before);
  // Without a thread the reading is only not overlapped.
  fRunning = pthread_create(&fThread, nullptr, Read, this) == 0;
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  if (!fRunning) ReadNow();
}

ssize_t DocumentReadAhead::Wait(const char** bytes) {
  if (fRunning) pthread_join(fThread, nullptr);
  fRunning = false;
  if (bytes != nullptr) *bytes = fBuffer;
  return fRead;
}

void* DocumentReadAhead::Read(void* self) {
  static_cast<DocumentReadAhead*>(self)->ReadNow();
  return nullptr;
}

void DocumentReadAhead::ReadNow() {
  fSource->Seek(0, SEEK_SET);
  size_t done = 0;
  while (done < fCapacity) {
    ssize_t read = fSource->Read(fBuffer + done, fCapacity - done);
    if (read < 0) {
      fRead = read;
      return;
    }
    if (read == 0) break;
    done += (size_t)read;
  }
  fRead = (ssize_t)done;
}
