// Decides where the bytes of a conversion go. The add-on feeds one line of its own first (the
// page it wants and the page's size), then the document. PostScript goes to the interpreter as
// it comes; a PDF, which the interpreter cannot read from a stream of strings, is written to a
// file in the instance's private directory and run from there at the end.
#ifndef ORVENT_GSDLL_DOCUMENT_ROUTER_H
#define ORVENT_GSDLL_DOCUMENT_ROUTER_H

#include <limits.h>
#include <stddef.h>

namespace gsdll {

// Where the bytes go; each answers 0, or the error that stops the feed.
class DocumentSink {
 public:
  virtual ~DocumentSink() = default;
  // PostScript for the interpreter.
  virtual int Feed(const char* bytes, size_t length) = 0;
  // The whole PDF is in the file at `path`.
  virtual int RunPdf(const char* path) = 0;
};

class DocumentRouter {
 public:
  ~DocumentRouter() { CloseSpool(); }

  // A new conversion, whose PDF spool would go into `directory`.
  void Start(const char* directory);
  // The next bytes from the add-on. 0, or the first error of the sink or of the spool.
  int Route(const char* bytes, size_t length, DocumentSink* sink);
  // The end of the document: held-back bytes go on, or the spooled PDF is run.
  int Finish(DocumentSink* sink);
  // The spooled PDF, or "" while there is none; it is the add-on's, not the document's.
  const char* SpoolPath() const { return fSpoolPath; }

 private:
  enum class Phase { kFirstLine, kSniffing, kPostScript, kPdf };

  int RouteSniffed(DocumentSink* sink);
  int OpenSpool();
  int Spool(const char* bytes, size_t length);
  void CloseSpool();

  Phase fPhase = Phase::kFirstLine;
  char fHeld[4];  // the document's first bytes, until they tell whether it is a PDF
  size_t fHeldLength = 0;
  char fDirectory[PATH_MAX] = "";
  char fSpoolPath[PATH_MAX] = "";
  int fSpool = -1;
};

}  // namespace gsdll

#endif
