// Decides where the bytes of a conversion go. The system feeds one line of its own first (the
// translation that places the picture), then the document. PostScript goes to the interpreter
// as it comes; a PDF, which the interpreter cannot read from a stream of strings, is written
// to a file in the instance's private directory and run at the end, first page only, placed
// as the first line placed PostScript.
#ifndef ORVENT_GSDLL_DOCUMENT_ROUTER_H
#define ORVENT_GSDLL_DOCUMENT_ROUTER_H

#include <limits.h>
#include <stddef.h>

namespace gsdll {

// Hands bytes to the interpreter; 0 when they were taken, else the error that stops the feed.
typedef int (*FeedFunction)(const char* bytes, size_t length, void* context);

class DocumentRouter {
 public:
  ~DocumentRouter() { CloseSpool(); }

  // A new conversion, whose PDF spool would go into `directory`.
  void Start(const char* directory);
  // The next bytes from the system. 0, or the first error of `feed` or of the spool.
  int Route(const char* bytes, size_t length, FeedFunction feed, void* context);
  // The end of the document: held-back bytes go on, or the spooled PDF is run.
  int Finish(FeedFunction feed, void* context);

 private:
  enum class Phase { kFirstLine, kSniffing, kPostScript, kPdf };

  int RouteSniffed(FeedFunction feed, void* context);
  int OpenSpool();
  int Spool(const char* bytes, size_t length);
  void CloseSpool();
  int RunSpooledPdf(FeedFunction feed, void* context);

  Phase fPhase = Phase::kFirstLine;
  char fHeld[4];  // the document's first bytes, until they tell whether it is a PDF
  size_t fHeldLength = 0;
  char fDirectory[PATH_MAX] = "";
  char fSpoolPath[PATH_MAX] = "";
  int fSpool = -1;
};

}  // namespace gsdll

#endif
