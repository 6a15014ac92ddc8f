// Decides where the bytes of a conversion go. The add-on feeds one line of its own first (the
// page it wants and the page's size), then the document. PostScript goes to the interpreter as
// it comes; a PDF, which the interpreter cannot read from a stream of strings, is spooled into
// a memfd of the adapter's and handed to the interpreter, sealed, at the end; a PDF the add-on
// hands as a file goes to the interpreter as that file. Nothing is written into the
// interpreter's directory.
#ifndef ORVENT_GSDLL_DOCUMENT_ROUTER_H
#define ORVENT_GSDLL_DOCUMENT_ROUTER_H

#include <stddef.h>

#include "os/unique_fd.h"

namespace gsdll {

// Where the bytes go; each answers 0, or the error that stops the feed.
class DocumentSink {
 public:
  virtual ~DocumentSink() = default;
  // PostScript for the interpreter.
  virtual int Feed(const char* bytes, size_t length) = 0;
  // The whole PDF is in the file open at `document`, read-only and not to change.
  virtual int RunPdf(int document) = 0;
};

class DocumentRouter {
 public:
  // A new conversion.
  void Start();
  // The next bytes from the add-on. 0, or the first error of the sink or of the spool.
  int Route(const char* bytes, size_t length, DocumentSink* sink);
  // The document is a file the add-on hands whole: only where nothing of the document came
  // before it (the first line did). False, and nothing changed, otherwise.
  bool TakeFile();
  // The end of the document: held-back bytes go on, or the spooled PDF is run.
  int Finish(DocumentSink* sink);

 private:
  enum class Phase { kFirstLine, kSniffing, kPostScript, kPdf, kFile };

  int RouteSniffed(DocumentSink* sink);
  int OpenSpool();
  int Spool(const char* bytes, size_t length);

  Phase fPhase = Phase::kFirstLine;
  char fHeld[4];  // the document's first bytes, until they tell whether it is a PDF
  size_t fHeldLength = 0;
  os::UniqueFd fSpool;
};

}  // namespace gsdll

#endif
