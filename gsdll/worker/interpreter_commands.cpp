#include "gsdll/worker/interpreter_commands.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include <ghostscript/gdevdsp.h>
#include <ghostscript/iapi.h>
#include <ghostscript/ierrors.h>

#include "gsdll/worker/display_callbacks.h"
#include "gsdll/worker/worker_channel.h"

namespace gsdll_worker {

namespace {

constexpr char kDisplayDevice[] = "display";
// Lets out what the interpreter holds back in its output streams until it ends.
constexpr char kFlushOutput[] = "flush (%stderr) (w) file flushfile";
// A PDF is run in two steps: opened and counted, then its page is drawn: the one the first
// line named as /FirstPage, the interpreter's own name for it, or else the first. The count
// is the last line the first step prints. The path goes as a hexadecimal string, so no
// character of it can end the string early.
constexpr char kOpenPdfStart[] =
    "/FirstPage where { pop } { /FirstPage 1 def } ifelse "
    "/LastPage where { pop } { /LastPage FirstPage def } ifelse <";
constexpr char kOpenPdfEnd[] = "> (r) file runpdfbegin pdfpagecount = flush\n";
constexpr char kDrawPdf[] = "runpdfpagerange dopdfpages runpdfend\n";
// What the first step may say before its count.
constexpr size_t kMostCaptured = 64 * 1024;

// The adapter's feed memory, read-only, once it came.
const char* s_feed = nullptr;

// Output goes to the adapter, unless it is being captured.
std::string* s_capture = nullptr;

int read_stdin(void*, char* buffer, int length) {
  if (length <= 0) return 0;
  int32_t wanted = length < (int)gsdll::kMaxData ? length : (int)gsdll::kMaxData;
  send(gsdll::StdinRequest{wanted});
  const gsdll::Message* message;
  const gsdll::StdinReply& answer = receive<gsdll::StdinReply>(&message);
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
  if (s_capture != nullptr) {
    if (s_capture->size() < kMostCaptured) s_capture->append(text, (size_t)length);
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
  request->caller_handle = nullptr;
  return 0;
}

// Ghostscript's answer to a piece of input: waiting for more is no error, and a document
// that quits has ended, cleanly when it quit with exit code 0.
int piece_result(int code, int exitCode) {
  if (code == gs_error_NeedInput) return 0;
  if (code == gs_error_Quit) return exitCode == 0 ? gs_error_Quit : gs_error_Fatal;
  return code;
}

int run_piece(void* instance, const char* bytes, size_t length) {
  int exitCode = 0;
  return piece_result(gsapi_run_string_continue(instance, bytes, (unsigned int)length, 0, &exitCode),
                      exitCode);
}

// The memory comes with the first command that names it; one of another length is refused,
// as reading past its end would fault.
bool take_feed_memory(gsdll::Message* message) {
  int fd = message->fd;
  message->fd = -1;
  if (fd < 0) return s_feed != nullptr;
  struct stat status;
  void* bytes = MAP_FAILED;
  if (fstat(fd, &status) == 0 && status.st_size == (off_t)gsdll::kFeedLength)
    bytes = mmap(nullptr, gsdll::kFeedLength, PROT_READ, MAP_SHARED, fd, 0);
  close(fd);
  if (bytes == MAP_FAILED) return false;
  if (s_feed != nullptr) munmap(const_cast<char*>(s_feed), gsdll::kFeedLength);
  s_feed = static_cast<const char*>(bytes);
  return true;
}

int run_fed_piece(void* instance, gsdll::Message* command) {
  const gsdll::ContinueCommand* piece = command->As<gsdll::ContinueCommand>();
  bool usable = take_feed_memory(command);
  if (piece == nullptr || !usable || piece->slot >= gsdll::kFeedSlots ||
      piece->length > gsdll::kMaxData)
    end_worker(1);
  return run_piece(instance, s_feed + (size_t)piece->slot * gsdll::kMaxData, piece->length);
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

int run_pdf(void* instance, const gsdll::Message& command) {
  std::string open = kOpenPdfStart;
  char digits[3];
  for (uint32_t i = 0; i < command.DataLength(); i++) {
    snprintf(digits, sizeof(digits), "%02x", (unsigned char)command.data[i]);
    open += digits;
  }
  open += kOpenPdfEnd;
  std::string captured;
  s_capture = &captured;
  int code = run_piece(instance, open.data(), open.size());
  s_capture = nullptr;
  int pages = take_count(captured);
  send(gsdll::PagesReport{pages > 0 ? pages : 0});
  if (code != 0 || pages <= 0) return code;
  return run_piece(instance, kDrawPdf, sizeof(kDrawPdf) - 1);
}

// Answers the exit and ends. Nothing is left that could run on, so the adapter need not
// stop the process: it may end after the adapter has gone on.
[[noreturn]] void answer_exit(int code) {
  prctl(PR_SET_PDEATHSIG, 0);
  send(gsdll::DoneReport{code});
  end_worker(0);
}

[[noreturn]] void end_instance(void* instance) {
  int code = gsapi_exit(instance);
  gsapi_delete_instance(instance);
  answer_exit(code);
}

// After a clean end the interpreter's state is sound enough to run the flush, and nothing
// else it would do in its teardown leaves the process.
[[noreturn]] void leave_instance(void* instance) {
  int exitCode = 0;
  answer_exit(gsapi_run_string(instance, kFlushOutput, 0, &exitCode));
}

}  // namespace

void connect_stdio(void* instance) {
  gsapi_set_stdio_with_handle(instance, read_stdin, write_output, write_output, nullptr);
  gsapi_register_callout(instance, answer_callout, nullptr);
}

void serve_instance(void* instance) {
  for (;;) {
    gsdll::Message& command = receive();
    int exitCode = 0;
    int code;
    switch (command.header.type) {
      case gsdll::MessageType::kBegin:
        code = gsapi_run_string_begin(instance, 0, &exitCode);
        break;
      case gsdll::MessageType::kContinue:
        code = run_fed_piece(instance, &command);
        break;
      case gsdll::MessageType::kRunPdf:
        code = run_pdf(instance, command);
        break;
      case gsdll::MessageType::kEnd:
        code = piece_result(gsapi_run_string_end(instance, 0, &exitCode), exitCode);
        break;
      case gsdll::MessageType::kExit: {
        const gsdll::ExitCommand* exit = command.As<gsdll::ExitCommand>();
        if (exit != nullptr && exit->quick != 0) leave_instance(instance);
        end_instance(instance);
      }
      default:
        end_worker(1);
    }
    send(gsdll::DoneReport{code});
  }
}

}  // namespace gsdll_worker
