// The state of one conversion, shared by the renderer, the header scan, the interpreter's
// callback and the view. The callback has no user pointer; it runs on the thread of its
// conversion, and reaches it through g_conversion, which each thread has of its own, so
// conversions on different threads run at once.
#ifndef ORVENT_RENDER_CONVERSION_STATE_H
#define ORVENT_RENDER_CONVERSION_STATE_H

#include <DataIO.h>
#include <Rect.h>

#include "render/ps_view.h"
#include "render/interpreter_output.h"

// What kind of document the source holds, from its first bytes.
enum class DocumentKind { kPostScript, kPdf };

// What one run of the interpreter over the document learns; each run starts from a fresh
// value.
struct RenderRun {
  int32 g_w = 0;  // device size, as last reported by the library
  int32 g_h = 0;
  BRect g_frame{0, 0, -1, -1};  // the picture frame once the page is in
  bool g_drawn = false;         // the page asked for is in
  bool pageDue = false;         // the page asked for is finished, and is to be taken
  char* Device = nullptr;       // the device handle last reported
  int32 pagesSeen = 0;          // the number of the page the interpreter finished last
  int32 refusedWidth = 0;       // the page the library refused as too large, while it stands
                                // (no later size was told)
  int32 refusedHeight = 0;
  bool feeding = false;         // the document is being fed: its pages count
  bool shown = false;           // the library showed the device since the document began
  bool stoppedAtPage = false;   // the page asked for was in, and the rest was not run
  bool ranToEnd = false;        // the whole document ran without an error
  int32 stdinRequests = 0;
  status_t drawStatus = B_OK;   // why the page could not be taken, if it could not
  InterpreterOutput output;     // what the interpreter said
};

struct ConversionState {
  BPositionIO* g_in = nullptr;
  BPositionIO* g_out = nullptr;
  float g_by = 0;  // lower and upper y of the bounding box last parsed
  float g_ty = 0;
  PSView* g_view = nullptr;  // only while the picture is written

  bool quiet = false;  // only the pages are counted: nothing is said, no page is taken
  bool counting = false;   // the run goes through every page, none of which is taken
  bool probing = false;    // the host asked for a page that may not be there: none is no fault
  DocumentKind kind = DocumentKind::kPostScript;
  int32 page = 1;            // the page asked for, from 1
  int32 documentPages = -1;  // as the library tells a PDF's page count; -1 until told
  RenderRun run;             // the run of the interpreter in progress, or the last one
};

// The calling thread's conversion, which the callback serves; null when none runs.
extern thread_local ConversionState* g_conversion;

#endif
