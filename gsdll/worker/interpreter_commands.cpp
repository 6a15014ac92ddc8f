#include "gsdll/worker/interpreter_commands.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/statvfs.h>

#include <optional>
#include <string>
#include <utility>

#include <ghostscript/gdevdsp.h>
#include <ghostscript/iapi.h>
#include <ghostscript/ierrors.h>

#include "gsdll/worker/allocation_watch.h"
#include "gsdll/worker/display_callbacks.h"
#include "gsdll/worker/page_setup.h"
#include "gsdll/worker/worker_channel.h"
#include "gsdll/worker/worker_sandbox.h"
#include "os/shared_memory.h"

namespace gsdll_worker {

namespace {

constexpr char kDisplayDevice[] = "display";
// Lets out what the interpreter holds back in its output streams until it ends.
constexpr char kFlushOutput[] = "flush (%stderr) (w) file flushfile";
// A PDF is run in steps: opened and counted, then each page asked for drawn by itself, so
// that the interpreter can stay at a page, the document open, until the next is wanted. The
// count is the last line the first step prints. The path goes as a hexadecimal string, so no
// character of it can end the string early. The document comes as a descriptor, read through
// its /proc/self/fd path, which the sandbox lets the interpreter read for this run alone, and
// no other path.
constexpr char kOpenPdfStart[] = "<";
constexpr char kOpenPdfEnd[] = "> (r) file runpdfbegin pdfpagecount = flush\n";
constexpr char kDrawPdfPage[] = "%d %d dopdfpages\n";
constexpr char kClosePdf[] = "runpdfend\n";
constexpr char kDocumentPathFormat[] = "/proc/self/fd/%d";
// The device parameter that the page-skipping device installed at the interpreter's start
// (-dFirstPage) reads: the pages before it are interpreted, not drawn. It can only be set
// between runs of the interpreter, so it is set before the document begins.
constexpr char kFirstPageParameter[] = "FirstPage";
// What the first step may say before its count.
constexpr size_t kMostCaptured = 64 * 1024;

// The instance and what its commands share: a process runs one conversion.
struct Interpreter {
  void* instance = nullptr;
  // The adapter's feed memory, read-only, once it came.
  os::Mapping feed;
  // Output goes to the adapter, unless it is being captured.
  std::string* capture = nullptr;
  gsdll::BeginCommand request{1, 1, kStartResolution, 0, 0, 0, 0};
  bool ranPdf = false;
};

Interpreter s_interpreter;

int read_stdin(void*, char* buffer, int length) {
  if (length <= 0) return 0;
  int32_t wanted = length < (int)gsdll::kMaxData ? length : (int)gsdll::kMaxData;
  const gsdll::Message* message;
  const gsdll::StdinReply& answer = request(gsdll::StdinRequest{wanted}, &message);
  int count = answer.count;
  if (count < 0) return -1;
  if ((uint32_t)count > message->DataLength()) count = (int)message->DataLength();
  if (count > length) count = length;
  memcpy(buffer, message->data, (size_t)count);
  return count;
}

void tell_output(const char* text, size_t length) {
  while (length > 0) {
    uint32_t piece = length < gsdll::kMaxData ? (uint32_t)length : gsdll::kMaxData;
    send(gsdll::OutputReport{}, text, piece);
    text += piece;
    length -= piece;
  }
}

int write_output(void*, const char* text, int length) {
  if (length <= 0) return 0;
  if (std::string* capture = s_interpreter.capture) {
    if (capture->size() < kMostCaptured) capture->append(text, (size_t)length);
    return length;
  }
  if (telling_events()) tell_output(text, (size_t)length);
  return length;
}

int answer_callout(void*, void*, const char* device, int id, int size, void* data) {
  if (device == nullptr || strcmp(device, kDisplayDevice) != 0) return gs_error_unknownerror;
  if (id != DISPLAY_CALLOUT_GET_CALLBACK || data == nullptr ||
      size < (int)sizeof(gs_display_get_callback_t))
    return gs_error_unknownerror;
  auto* request = static_cast<gs_display_get_callback_t*>(data);
  request->callback = display_callbacks();
  request->caller_handle = display_handle();
  return 0;
}

// Ghostscript's answer to a piece of input: waiting for more is no error, and a document
// that quits has ended, cleanly when it quit with exit code 0.
int piece_result(int code, int exitCode) {
  if (code == gs_error_NeedInput) return 0;
  if (code == gs_error_Quit) return exitCode == 0 ? gs_error_Quit : gs_error_Fatal;
  return code;
}

int run_piece(const char* bytes, size_t length) {
  int exitCode = 0;
  return piece_result(gsapi_run_string_continue(s_interpreter.instance, bytes,
                                                (unsigned int)length, 0, &exitCode),
                      exitCode);
}

// The pages before the first one asked for are skipped, as `gs -dFirstPage` skips them.
int skip_to_first_page(int32_t first) {
  number_pages(first, s_interpreter.request.lastPage);
  if (first == 1) return 0;
  int value = first;
  return gsapi_set_param(s_interpreter.instance, kFirstPageParameter, &value, gs_spt_int);
}

// The page and resolution asked for, set before the document as `gs -r` would have them.
int begin(const gsdll::BeginCommand& command) {
  s_interpreter.request = command;
  if (int code = skip_to_first_page(command.firstPage); code < 0) return code;
  int exitCode = 0;
  int code = gsapi_run_string_begin(s_interpreter.instance, 0, &exitCode);
  std::string setup = page_setup(command);
  if (code != 0 || setup.empty()) return code;
  return run_piece(setup.data(), setup.size());
}

// The memory comes with Begin; one of another length is refused, as reading past its end
// would fault.
bool take_feed_memory(gsdll::Message* message) {
  if (!message->descriptor.Valid()) return s_interpreter.feed.Valid();
  os::SharedMemory memory = os::SharedMemory::Received(std::move(message->descriptor));
  if (!memory.HasSeals(os::kFixedLength) || memory.Length() != gsdll::kFeedLength) return false;
  s_interpreter.feed = memory.Map(PROT_READ);
  return s_interpreter.feed.Valid();
}

// Anything of the document runs only once the worker has given up its rights; `document` is
// a PDF that stays readable.
void confine_for_document(int document) {
  if (rights_given_up()) return;
  give_up_rights(document);
  send(sandbox_report());
}

// What lies in a slot of the feed memory, as a command names it.
int run_fed_bytes(uint32_t slot, uint32_t length) {
  if (!s_interpreter.feed.Valid() || slot >= gsdll::kFeedSlots || length > gsdll::kMaxData)
    end_worker(1);
  return run_piece(s_interpreter.feed.Bytes() + (size_t)slot * gsdll::kMaxData, length);
}

int run_fed_piece(const gsdll::ContinueCommand& piece) {
  confine_for_document(-1);
  return run_fed_bytes(piece.slot, piece.length);
}

// The count is the last line; what came before it is the interpreter's to tell.
int take_count(const std::string& captured) {
  size_t end = captured.find_last_not_of("\r\n ");
  if (end == std::string::npos) return -1;
  size_t start = captured.find_last_of('\n', end);
  start = start == std::string::npos ? 0 : start + 1;
  const char* line = captured.c_str() + start;
  char* stop;
  long pages = strtol(line, &stop, 10);
  if (stop == line || stop != captured.c_str() + end + 1 || pages < 0) {
    tell_output(captured.data(), captured.size());
    return -1;
  }
  tell_output(captured.data(), start);
  return (int)pages;
}

// The document may be read through its path while it runs, and not after.
class ReadablePath {
 public:
  explicit ReadablePath(const char* path) : fPath(path) {
    fAdded = gsapi_add_control_path(s_interpreter.instance, GS_PERMIT_FILE_READING, path) == 0;
  }
  ~ReadablePath() {
    if (fAdded) gsapi_remove_control_path(s_interpreter.instance, GS_PERMIT_FILE_READING, fPath);
  }
  ReadablePath(const ReadablePath&) = delete;
  ReadablePath& operator=(const ReadablePath&) = delete;

 private:
  const char* fPath;
  bool fAdded;
};

// Draws the pages wanted one at a time: the adapter's answer to a page may want more.
int draw_pdf_pages(int pages) {
  for (int32_t page = s_interpreter.request.firstPage;
       page <= pages && page <= last_page_wanted(); page++) {
    number_pages(page, last_page_wanted());
    char draw[sizeof(kDrawPdfPage) + 32];
    snprintf(draw, sizeof(draw), kDrawPdfPage, (int)page, (int)page);
    if (int code = run_piece(draw, strlen(draw)); code != 0) return code;
  }
  return run_piece(kClosePdf, sizeof(kClosePdf) - 1);
}

int run_pdf(const gsdll::RunPdfCommand& pdf, gsdll::Message& command) {
  s_interpreter.ranPdf = true;
  os::UniqueFd document = std::move(command.descriptor);
  if (!document.Valid()) end_worker(1);
  confine_for_document(document.Get());
  // The add-on's first line, where no Continue brought it.
  if (pdf.length > 0)
    if (int code = run_fed_bytes(pdf.slot, pdf.length); code != 0) return code;
  char path[32];
  snprintf(path, sizeof(path), kDocumentPathFormat, document.Get());
  ReadablePath readable(path);
  std::string open = kOpenPdfStart;
  char digits[3];
  for (const char* at = path; *at != '\0'; at++) {
    snprintf(digits, sizeof(digits), "%02x", (unsigned char)*at);
    open += digits;
  }
  open += kOpenPdfEnd;
  std::string captured;
  s_interpreter.capture = &captured;
  int code = run_piece(open.data(), open.size());
  s_interpreter.capture = nullptr;
  int pages = take_count(captured);
  send(gsdll::PagesReport{pages > 0 ? pages : 0});
  if (code != 0 || pages <= 0) return code;
  return draw_pdf_pages(pages);
}

// A PostScript document that ran to its end after finishing a page has as many pages as the
// number of its last: every page from the first one wanted on was finished.
int end() {
  int exitCode = 0;
  int code = piece_result(gsapi_run_string_end(s_interpreter.instance, 0, &exitCode), exitCode);
  if ((code == 0 || code == gs_error_Quit) && !s_interpreter.ranPdf && last_page_finished() > 0)
    send(gsdll::PagesReport{last_page_finished()});
  return code;
}

// Answers the exit and ends. Nothing is left that could run on, so the adapter need not
// stop the process: it may end after the adapter has gone on.
[[noreturn]] void answer_exit(int code) {
  prctl(PR_SET_PDEATHSIG, 0);
  send(gsdll::DoneReport{code, fault_of(code)});
  end_worker(0);
}

[[noreturn]] void exit_instance(const gsdll::ExitCommand& command) {
  void* instance = s_interpreter.instance;
  // After a clean end the interpreter's state is sound enough to run the flush, and nothing
  // else it would do in its teardown leaves the process.
  if (command.quick != 0) {
    int exitCode = 0;
    answer_exit(gsapi_run_string(instance, kFlushOutput, 0, &exitCode));
  }
  int code = gsapi_exit(instance);
  gsapi_delete_instance(instance);
  answer_exit(code);
}

// The command's result; none for a message that is no command of an interpreter's.
std::optional<int> carry_out(gsdll::Message& command) {
  using namespace gsdll;
  using Result = std::optional<int>;
  return dispatch(
      command,
      Handle{
          [](const BeginCommand& begun, Message& message) -> Result {
            if (!take_feed_memory(&message)) end_worker(1);
            return begin(begun);
          },
          [](const ContinueCommand& piece, Message&) -> Result { return run_fed_piece(piece); },
          [](const RunPdfCommand& pdf, Message& message) -> Result {
            return run_pdf(pdf, message);
          },
          [](const EndCommand&, Message&) -> Result { return end(); },
          [](const ExitCommand& exit, Message&) -> Result { exit_instance(exit); },
      },
      Result());
}

}  // namespace

// A command that failed while the worker's own temporary space was full (its bytes or its
// files) failed at the cap: the kernel refused the write, ENOSPC, and the interpreter says
// ioerror, but the document only asked for more than it may have.
bool temporary_space_full() {
  if (!own_temporary_space()) return false;
  struct statvfs space;
  const char* dir = getenv("TMPDIR");
  if (dir == nullptr || statvfs(dir, &space) != 0) return false;
  return space.f_bavail == 0 || space.f_favail == 0;
}

gsdll::Fault fault_of(int code) {
  bool refused = take_refused_allocation();
  if (code != 0 && refused) return gsdll::Fault::kMemoryLimit;
  bool failed = code != 0 && code != gs_error_Quit;
  return failed && temporary_space_full() ? gsdll::Fault::kTemporaryLimit : gsdll::Fault::kNone;
}

void connect_stdio(void* instance) {
  s_interpreter.instance = instance;
  gsapi_set_stdio_with_handle(instance, read_stdin, write_output, write_output, nullptr);
  gsapi_register_callout(instance, answer_callout, nullptr);
}

void serve_instance() {
  for (;;) {
    std::optional<int> code = carry_out(receive());
    if (!code) end_worker(1);
    send(gsdll::DoneReport{*code, fault_of(*code)});
  }
}

}  // namespace gsdll_worker
