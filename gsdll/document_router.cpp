/*
 * Sends one conversion's bytes on by phase: the first line goes to the sink, the next bytes are
 * held until they match or miss the PDF magic, and the rest is fed to the sink or written to a
 * memfd. Start comes before each conversion, Route takes the stream in pieces cut anywhere, and
 * Finish ends it. A PDF reaches the sink only in Finish, while PostScript errors come back from
 * Route as they happen.
 */
#include "gsdll/document_router.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

#include <ghostscript/ierrors.h>

#include "gsdll/document_file.h"

namespace gsdll {

namespace {

constexpr char kSpoolName[] = "orvent-document";
// Sealed before it is handed over: the interpreter reads a document that cannot change.
constexpr unsigned int kSpoolSeals = F_SEAL_WRITE | F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL;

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

void DocumentRouter::Start() {
  fSpool.Reset();
  fPhase = Phase::kFirstLine;
  fHeldLength = 0;
}

bool DocumentRouter::TakeFile() {
  // With even one document byte held, the stream has begun and a file can no longer replace it.
  if (fPhase != Phase::kSniffing || fHeldLength != 0) return false;
  fPhase = Phase::kFile;
  return true;
}

int DocumentRouter::Route(const char* bytes, size_t length, DocumentSink* sink) {
  while (length > 0) {
    switch (fPhase) {
      case Phase::kFirstLine: {
        const char* lineEnd = static_cast<const char*>(memchr(bytes, '\n', length));
        // A line may arrive in several pieces: without a newline the whole piece is fed and the
        // phase stays, so the next call continues the same line.
        size_t lineLength = lineEnd != nullptr ? (size_t)(lineEnd - bytes) + 1 : length;
        if (int code = sink->Feed(bytes, lineLength); code != 0) return code;
        if (lineEnd != nullptr) fPhase = Phase::kSniffing;
        bytes += lineLength;
        length -= lineLength;
        break;
      }
      case Phase::kSniffing: {
        // Takes no more than the room left in fHeld; the loop hands the remainder to whichever
        // phase RouteSniffed has set.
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
      case Phase::kFile:
        // The document came whole as a file: nothing is fed after it.
        return 0;
    }
  }
  return 0;
}

// Once the held bytes tell the kind, or cannot be a PDF's start any more, they go on.
int DocumentRouter::RouteSniffed(DocumentSink* sink) {
  // Compares only what is held so far: "%P" alone still matches and waits for more, while "%!"
  // differs at its second byte and goes on as PostScript.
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
    case Phase::kPdf: {
      // The seals must be on before the sink sees the file; if they cannot be set, the PDF is not
      // run.
      if (fcntl(fSpool.Get(), F_ADD_SEALS, kSpoolSeals) != 0) return gs_error_ioerror;
      // Moved to a local, so the memfd is closed on return whatever RunPdf answers.
      os::UniqueFd spooled = std::move(fSpool);
      return sink->RunPdf(spooled.Get());
    }
    default:
      return 0;
  }
}

int DocumentRouter::OpenSpool() {
  fSpool.Reset(memfd_create(kSpoolName, MFD_CLOEXEC | MFD_ALLOW_SEALING));
  return fSpool.Valid() ? 0 : gs_error_ioerror;
}

int DocumentRouter::Spool(const char* bytes, size_t length) {
  if (!fSpool.Valid() || !write_all(fSpool.Get(), bytes, length)) return gs_error_ioerror;
  return 0;
}

}  // namespace gsdll
