#include "render/read_eps.h"

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <cmath>

#include "gsdll/limits.h"
#include "render/conversion_message.h"
#include "render/device_arguments.h"
#include "render/document_header.h"
#include "render/document_read_ahead.h"
#include "render/first_line.h"
#include "render/gs_binding.h"
#include "render/gsdll_callback.h"
#include "render/page_count.h"
#include "render/picture_limit.h"
#include "render/picture_stream.h"
#include "render/render_request.h"
#include "render/source_file.h"
#include "render/system_paper.h"
#include "settings/settings_store.h"

namespace {

constexpr int kRenderResolution = 96;
constexpr size_t kFeedPiece = 32767;
// The words hosts have long seen when a document's stream ends early; they end no line.
constexpr char kCutShortMessage[] = "Orvent: Error reading EPS data - truncated file?";
constexpr char kPdfMagic[4] = {'%', 'P', 'D', 'F'};
// A document whose page cannot be had, and a page that is not there.
constexpr status_t kUnreadableDocument = B_ILLEGAL_DATA;
constexpr status_t kNoSuchPage = B_BAD_INDEX;

// Ends the interpreter instance on every way out once it has started. It outlives the run
// over the document: the page is written from the instance's device before it ends.
class RunningInstance {
 public:
  RunningInstance() = default;
  RunningInstance(const RunningInstance&) = delete;
  RunningInstance& operator=(const RunningInstance&) = delete;
  ~RunningInstance() { End(); }
  void Started() { fRunning = true; }
  void End() {
    if (!fRunning) return;
    fRunning = false;
    s_gsdll_exit();
  }

 private:
  bool fRunning = false;
};

// The callback serves this conversion while it is in scope.
class ServedConversion {
 public:
  explicit ServedConversion(ConversionState* state) { g_conversion = state; }
  ~ServedConversion() { g_conversion = nullptr; }
};

struct Geometry {
  const BoundingBox* box = nullptr;       // null: the document's own page
  float resolution = kDefaultResolution;  // where the picture is not fitted
  const RenderRequest* fit = nullptr;     // the rectangle each page is fitted into, if any
};

DocumentKind kind_of(BPositionIO* source) {
  char first[sizeof(kPdfMagic)];
  source->Seek(0, SEEK_SET);
  bool pdf = source->Read(first, sizeof(first)) == (ssize_t)sizeof(first) &&
             memcmp(first, kPdfMagic, sizeof(first)) == 0;
  return pdf ? DocumentKind::kPdf : DocumentKind::kPostScript;
}

// The interpreter's numbers are single floats: a box beyond them is none it can draw.
bool finite_box(const BoundingBox& box) {
  return std::isfinite((float)box.llx) && std::isfinite((float)box.lly) &&
         std::isfinite((float)box.urx) && std::isfinite((float)box.ury);
}

// The box's picture at a resolution: its size in points scaled, rounded to whole pixels as
// the interpreter sizes its page. A message and a negative status when it makes none.
status_t check_box(const ConversionState& state, const BoundingBox& box, float resolution) {
  double scale = resolution / 72.0;
  double width = (box.urx - box.llx) * scale, height = (box.ury - box.lly) * scale;
  if (!finite_box(box) || !std::isfinite(width) || !std::isfinite(height)) {
    tell(state, "Bounding box is not made of finite numbers");
    return B_ERROR;
  }
  double columns = std::round(width), rows = std::round(height);
  if (!(columns >= 1 && rows >= 1)) {
    tell(state, "Bounding box gives no picture (%.0f by %.0f pixels)", columns, rows);
    return B_ERROR;
  }
  return check_picture_size(columns, rows);
}

void tell_time_limit(const ConversionState& state) {
  tell(state, "The document ran past the time limit and was stopped");
}

void tell_lost_interpreter(const ConversionState& state) {
  tell(state, "The interpreter stopped before the end of the document");
}

void tell_memory_limit(const ConversionState& state) {
  tell(state, "The document needs more memory than the limit of %.0f MiB (%s)",
       gsdll::limit_value(gsdll::kMemoryLimit), gsdll::kMemoryLimit.variable);
}

void tell_temporary_limit(const ConversionState& state) {
  tell(state, "The document wrote more temporary files than the limit of %.0f MiB (%s)",
       gsdll::limit_value(gsdll::kTemporaryLimit), gsdll::kTemporaryLimit.variable);
}

// Said as the limit says it of a box, unless the page's taking said it already.
void tell_picture_limit(const ConversionState& state) {
  if (state.run.drawStatus != kPictureTooLarge)
    check_picture_size(state.run.refusedWidth, state.run.refusedHeight);
}

void tell_missing_resources(const ConversionState& state) {
  tell(state, "The interpreter's memory or process could not be had");
}

// The adapter's faults, each with its status and its words; no document can raise one.
struct FaultStatus {
  int code;
  status_t status;
  void (*tellIt)(const ConversionState& state);
};

constexpr FaultStatus kFaultStatuses[] = {
    {GSDLL_TIMED_OUT, B_TIMED_OUT, tell_time_limit},
    {GSDLL_FATAL, B_ERROR, tell_lost_interpreter},
    {GSDLL_OUT_OF_MEMORY, B_NO_MEMORY, tell_memory_limit},
    {GSDLL_PICTURE_LIMIT, kPictureTooLarge, tell_picture_limit},
    {GSDLL_TEMPORARY_LIMIT, B_FILE_TOO_LARGE, tell_temporary_limit},
    {GSDLL_NO_RESOURCES, B_NO_MEMORY, tell_missing_resources},
};

// What the end of a feeding call says: 0 to go on, else how the conversion stands.
status_t feed_result(int code, ConversionState* state) {
  if (code >= 0) return B_OK;
  for (const FaultStatus& fault : kFaultStatuses) {
    if (fault.code != code) continue;
    fault.tellIt(*state);
    return fault.status;
  }
  // A document's own error, whatever it is: its words go with it; a page that was in before
  // stays.
  const char* reason = state->run.output.Reason();
  tell(*state, "%s%s", state->run.g_drawn ? "After the page: " : "",
       reason[0] != '\0' ? reason : "The document could not be interpreted");
  return state->run.g_drawn ? B_OK : kUnreadableDocument;
}

// Hands bytes to the interpreter in pieces. False once the feeding is over: the page is in,
// or the interpreter answered other than "go on" (then `*status` tells how the conversion
// stands).
bool feed_bytes(ConversionState* state, const char* bytes, size_t length, status_t* status) {
  for (size_t done = 0; done < length;) {
    if (state->run.g_drawn) return false;
    int piece = (int)std::min(length - done, kFeedPiece);
    int code = s_gsdll_execute_cont(bytes + done, piece);
    take_due_page(state);
    if (code != 0) {
      *status = feed_result(code, state);
      return false;
    }
    done += (size_t)piece;
  }
  return !state->run.g_drawn;
}

// A stream that ends before the length it gave: said as it always was, and the conversion
// goes on with what was read.
void tell_if_cut_short(const ConversionState& state, off_t fed) {
  off_t length = -1;
  if (state.quiet || state.g_in->GetSize(&length) != B_OK || fed >= length) return;
  fputs(kCutShortMessage, stderr);
}

// The document in pieces, from what was read while the interpreter started on, as it is
// read, until it ends or its page is in.
status_t feed_document(ConversionState* state, DocumentReadAhead* ahead) {
  const char* bytes = nullptr;
  ssize_t read = ahead->Wait(&bytes);
  char piece[kFeedPiece];
  off_t fed = 0;
  for (;;) {
    if (read < 0) {
      tell(*state, "Error reading the document (%ld)", (long)read);
      return (status_t)read;
    }
    if (read == 0) break;
    status_t status = B_OK;
    if (!feed_bytes(state, bytes, (size_t)read, &status)) return status;
    fed += read;
    read = state->g_in->Read(piece, sizeof(piece));
    bytes = piece;
  }
  tell_if_cut_short(*state, fed);
  return B_OK;
}

// The pages a PostScript document that ran to its end made: as many as the number of the
// last it showed (the library tells it where it skipped the pages before the one asked for),
// or one when it only drew (the end shows the device, which is then its page).
int32 pages_made(const ConversionState& state) {
  if (state.documentPages > state.run.pagesSeen) return state.documentPages;
  return state.run.pagesSeen == 0 && (state.run.g_drawn || state.run.shown) ? 1 : state.run.pagesSeen;
}

// A PDF that is a file goes to the interpreter as that file, not copied; any other document
// is fed, and so is a PDF file where the library does not take files.
status_t hand_document(ConversionState* state, DocumentReadAhead* ahead, int file) {
  if (file >= 0) {
    int code = s_gsdll_execute_file(file);
    take_due_page(state);
    if (code != GSDLL_OUT_OF_ORDER) return feed_result(code, state);
    ahead->Start(state->g_in);
  }
  return feed_document(state, ahead);
}

status_t render_page(ConversionState* state, const Geometry& geometry, RunningInstance* instance);

// A run of the document only to count its pages, at one pixel a point, saying nothing: a
// PostScript document goes through all of them from the first to its end; a PDF, asked for a
// page none has, tells its count and draws nothing. The thread's conversion before it is
// served again after it.
void run_to_count(ConversionState* counting) {
  counting->quiet = true;
  counting->counting = true;
  counting->page = INT32_MAX;
  ConversionState* served = g_conversion;
  g_conversion = counting;
  {
    RunningInstance instance;
    render_page(counting, Geometry(), &instance);
  }
  g_conversion = served;
}

// A PostScript document whose pages before the one asked for were skipped, and which ended
// before it, has not shown how many it has: a run through all of them counts them.
void count_skipped_pages(ConversionState* state) {
  bool unknown = !state->counting && state->kind == DocumentKind::kPostScript &&
                 state->page > 1 && state->run.pagesSeen == 0 && state->documentPages <= 0 &&
                 state->run.ranToEnd;
  if (!unknown) return;
  ConversionState counting;
  counting.g_in = state->g_in;
  counting.kind = state->kind;
  run_to_count(&counting);
  if (counting.run.ranToEnd) state->documentPages = pages_made(counting);
}

// Why no page came, once the document ended without an error. A host that asked for a page
// that may not be there hears nothing of it.
status_t missing_page(ConversionState* state) {
  if (state->probing) return kNoSuchPage;
  count_skipped_pages(state);
  int32 pages = state->kind == DocumentKind::kPdf ? state->documentPages : pages_made(*state);
  const char* reason = state->run.output.Reason();
  if (pages <= 0) {
    tell(*state, "The document yields no page%s%s", reason[0] != '\0' ? ": " : "", reason);
    return kUnreadableDocument;
  }
  tell(*state, kNoSuchPageFormat, (long)state->page, "document", (long)pages,
       pages == 1 ? "" : "s");
  return kNoSuchPage;
}

// A side of the rectangle as the interpreter is asked to fit into: no picture is longer.
int32 fit_side(double pixels) { return (int32)std::min(pixels, gsdll::kLongestSide); }

// One run of the interpreter over the document, in an instance of its own that is left
// running: the page asked for is then in its device.
status_t render_page(ConversionState* state, const Geometry& geometry,
                     RunningInstance* instance) {
  instance->End();
  int32 resample, text_only;
  {
    BAutolock settings(g_settings_lock);
    resample = g_settings.resample;
    text_only = g_settings.text_only;
  }
  LibraryArguments arguments;
  char paper[kPaperNameSize];
  system_paper_name(paper);
  // A count of a PostScript document's pages goes through all of them from the first.
  int32 first = state->counting && state->kind == DocumentKind::kPostScript ? 1 : state->page;
  InstanceRequest request{first, geometry.resolution, geometry.box, paper};
  if (geometry.fit != nullptr) {
    request.fitWidth = fit_side(geometry.fit->fitWidth);
    request.fitHeight = fit_side(geometry.fit->fitHeight);
  }
  build_library_arguments(&arguments, device_argument(resample, text_only), kRenderResolution,
                          request);
  state->run = RenderRun();
  // A document that is fed is read while the interpreter starts; a PDF file is not read here.
  int file = state->kind == DocumentKind::kPdf ? source_file_descriptor(state->g_in) : -1;
  DocumentReadAhead ahead;
  if (file < 0) ahead.Start(state->g_in);
  int result = s_gsdll_init(gsdll_callback, nullptr, arguments.argc, arguments.argv);
  // A limit too tight for the interpreter even to start is named as at any other moment.
  if (result == GSDLL_TIMED_OUT || result == GSDLL_OUT_OF_MEMORY) return feed_result(result, state);
  if (result != 0) {
    tell(*state, "Can't initialize GhostScript! (err = %ld)", (long)result);
    return B_ERROR;
  }
  instance->Started();
  if (state->run.g_h == 0 || state->run.g_w == 0) {
    tell(*state, "Couldn't find image size");
    return B_ERROR;
  }
  char line[kFirstLineSize];
  build_first_line(geometry.box, line);
  status_t status = feed_result(s_gsdll_execute_begin(), state);
  if (status == B_OK) status = feed_result(s_gsdll_execute_cont(line, (int)strlen(line)), state);
  if (status != B_OK) return status;
  state->run.feeding = true;
  status = hand_document(state, &ahead, file);
  // The end shows the device, which is the page of a document that shows none.
  if (status == B_OK) {
    int code = s_gsdll_execute_end();
    take_due_page(state);
    status = feed_result(code, state);
  }
  if (status == B_OK) take_unshown_page(state);
  state->run.ranToEnd = status == B_OK && !state->run.stoppedAtPage;
  state->run.feeding = false;
  if (status == B_OK) status = state->run.drawStatus;
  // A page whose drawing the interpreter gave up is shown all the same, and is no picture.
  if (status == B_OK && state->run.output.PageDrawingError()[0] != '\0') {
    tell(*state, "%s", state->run.output.PageDrawingError());
    status = kUnreadableDocument;
  }
  // Only a page that is in is still wanted from the device; else the instance goes first,
  // and what it says on its way is heard before the reason is told.
  if (status != B_OK || !state->run.g_drawn) instance->End();
  if (status != B_OK) return status;
  return state->run.g_drawn ? B_OK : missing_page(state);
}

// The pages the document has, where that can be told: a PDF says; a PostScript document's
// comment says, or the pages it showed when it ran to its end (one, when it drew without
// showing a page).
int32 known_page_count(const ConversionState& state, const DocumentHeader& header,
                       bool* fromComment = nullptr) {
  if (fromComment != nullptr) *fromComment = false;
  if (state.kind == DocumentKind::kPdf) return state.documentPages;
  if (state.run.ranToEnd) return pages_made(state);
  if (header.pages < 0) return -1;
  if (fromComment != nullptr) *fromComment = true;
  return header.pages;
}

// Tells the host the count, and whether it is only the comment's.
void tell_known_page_count(BMessage* extension, const ConversionState& state,
                           const DocumentHeader& header) {
  bool fromComment;
  tell_page_count(extension, known_page_count(state, header, &fromComment));
  if (fromComment) tell_count_from_comment(extension);
}

// The box the picture is cropped to, at the resolution it is drawn at: the whole-point box,
// byte for byte as ever, at 72 dots per inch; at any other, the %%HiResBoundingBox where the
// document gives a usable one too, as gs -dEPSCrop takes it.
const BoundingBox* crop_box(const DocumentHeader& header, float resolution) {
  const BoundingBox& fine = header.hiResBox;
  bool usable = header.hasHiResBox && finite_box(fine) && fine.urx > fine.llx && fine.ury > fine.lly;
  return resolution != kDefaultResolution && usable ? &fine : &header.box;
}

// The resolution at which the box fits the rectangle, or the one asked for.
status_t box_resolution(const RenderRequest& request, const BoundingBox& box, float* resolution) {
  *resolution = request.resolution;
  if (!request.fit) return B_OK;
  return fitted_resolution(request, box.urx - box.llx, box.ury - box.lly, resolution);
}

// The frame of the picture. A document with a bounding box is cropped to it, and the box is
// checked at once at the resolution it is drawn at (fitted into the rectangle, where one is
// given); a page the document sets instead, and the page of one without a box, are checked by
// the device as they come, and fitted by the interpreter as they come.
status_t frame_geometry(const ConversionState& state, const RenderRequest& request,
                        const DocumentHeader& header, Geometry* geometry) {
  *geometry = Geometry();
  geometry->resolution = request.resolution;
  if (request.fit) geometry->fit = &request;
  if (!header.hasBox) return B_OK;
  float resolution;
  if (status_t status = box_resolution(request, header.box, &resolution); status != B_OK)
    return status;
  geometry->box = crop_box(header, resolution);
  if (geometry->box != &header.box)
    if (status_t status = box_resolution(request, *geometry->box, &resolution); status != B_OK)
      return status;
  return check_box(state, *geometry->box, resolution);
}

status_t render(ConversionState* state, BMessage* extension) {
  RenderRequest request;
  if (status_t status = read_render_request(extension, &request); status != B_OK) return status;
  state->page = request.page;
  state->probing = probing_for_page(extension);
  state->kind = kind_of(state->g_in);
  DocumentHeader header;
  if (state->kind == DocumentKind::kPostScript) {
    state->g_in->Seek(0, SEEK_SET);
    header = scan_document_header(state);
  }
  Geometry geometry;
  if (status_t status = frame_geometry(*state, request, header, &geometry); status != B_OK)
    return status;
  RunningInstance instance;
  status_t status = render_page(state, geometry, &instance);
  if (status == B_OK && request.fit)
    status = check_fitted_picture(request, state->run.g_w, state->run.g_h);
  // Also when the page is not there: the host learns how many there are.
  tell_known_page_count(extension, *state, header);
  if (status != B_OK) return status;
  return write_picture_stream(state);
}

}  // namespace

int32 count_document_pages(BPositionIO* source, bool* fromComment) {
  ConversionState state;
  state.g_in = source;
  state.quiet = true;
  state.kind = kind_of(source);
  if (fromComment != nullptr) *fromComment = false;
  DocumentHeader header;
  if (state.kind == DocumentKind::kPostScript) {
    source->Seek(0, SEEK_SET);
    header = scan_document_header(&state);
    if (header.pages >= 0) return known_page_count(state, header, fromComment);
  }
  run_to_count(&state);
  return known_page_count(state, header, fromComment);
}

status_t ReadEPS(BPositionIO* source, BPositionIO* destination, BMessage* extension) {
  ConversionState state;
  state.g_in = source;
  state.g_out = destination;
  ServedConversion served(&state);
  return render(&state, extension);
}
