#include "gsdll/document_router.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>

#include <ghostscript/ierrors.h>

namespace gsdll {

namespace {

constexpr char kPdfMagic[4] = {'%', 'P', 'D', 'F'};
constexpr char kSpoolLeaf[] = "/document.pdf";


bool write_all(int fd, const char* bytes, size_t length) {
  while (length > 0) {
    ssize_t written = write(fd, bytes, length);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes += written;
    length -= (size_t)written;
  }
  return true;
}

}  // namespace

void DocumentRouter::Start(const char* directory) {
  CloseSpool();
  fPhase = Phase::kFirstLine;
  fHeldLength = 0;
  snprintf(fDirectory, sizeof(fDirectory), "%s", directory);
  fSpoolPath[0] = '\0';
}

int DocumentRouter::Route(const char* bytes, size_t length, DocumentSink* sink) {
  while (length > 0) {
    switch (fPhase) {
      case Phase::kFirstLine: {
        const char* lineEnd = static_cast<const char*>(memchr(bytes, '\n', length));
        size_t lineLength = lineEnd != nullptr ? (size_t)(lineEnd - bytes) + 1 : length;
        if (int code = sink->Feed(bytes, lineLength); code != 0) return code;
        if (lineEnd != nullptr) fPhase = Phase::kSniffing;
        bytes += lineLength;
        length -= lineLength;
        break;
      }
      case Phase::kSniffing: {
        size_t taken = std::min(length, sizeof(fHeld) - fHeldLength);
        memcpy(fHeld + fHeldLength, bytes, taken);
        fHeldLength += taken;
        bytes += taken;
        length -= taken;
        if (int code = RouteSniffed(sink); code != 0) return code;
        break;
      }
      case Phase::kPostScript:
        return sink->Feed(bytes, length);
      case Phase::kPdf:
        return Spool(bytes, length);
    }
  }
  return 0;
}

// Once the held bytes tell the kind, or cannot be a PDF's start any more, they go on.
int DocumentRouter::RouteSniffed(DocumentSink* sink) {
  if (memcmp(fHeld, kPdfMagic, fHeldLength) != 0) {
    fPhase = Phase::kPostScript;
    return sink->Feed(fHeld, fHeldLength);
  }
  if (fHeldLength < sizeof(kPdfMagic)) return 0;
  fPhase = Phase::kPdf;
  if (int code = OpenSpool(); code != 0) return code;
  return Spool(fHeld, fHeldLength);
}

int DocumentRouter::Finish(DocumentSink* sink) {
  switch (fPhase) {
    case Phase::kSniffing:
      // A document shorter than the PDF magic.
      fPhase = Phase::kPostScript;
      return fHeldLength > 0 ? sink->Feed(fHeld, fHeldLength) : 0;
    case Phase::kPdf:
      CloseSpool();
      return sink->RunPdf(fSpoolPath);
    default:
      return 0;
  }
}

int DocumentRouter::OpenSpool() {
  int length = snprintf(fSpoolPath, sizeof(fSpoolPath), "%s%s", fDirectory, kSpoolLeaf);
  if (fDirectory[0] == '\0' || length < 0 || length >= (int)sizeof(fSpoolPath))
    return gs_error_ioerror;
  fSpool = open(fSpoolPath, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  return fSpool >= 0 ? 0 : gs_error_ioerror;
}

int DocumentRouter::Spool(const char* bytes, size_t length) {
  if (fSpool < 0 || !write_all(fSpool, bytes, length)) return gs_error_ioerror;
  return 0;
}

void DocumentRouter::CloseSpool() {
  if (fSpool < 0) return;
  close(fSpool);
  fSpool = -1;
}

}  // namespace gsdll
