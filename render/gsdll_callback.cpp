#include "render/gsdll_callback.h"

#include <stdio.h>

#include "gsdll/gsdll.h"
#include "render/conversion_message.h"
#include "render/conversion_state.h"
#include "render/picture_limit.h"

namespace {

// What a document that reads its standard input gets: one empty line, then the end.
constexpr char kStdinLine = '\r';
constexpr int kEnoughPages = 1;

// The page is in: it stays in the device, at the size it has now, until it is written. The
// page of a document whose larger page was refused is not the document's.
void take_page(ConversionState* state) {
  state->run.g_drawn = true;
  if (state->run.refusedWidth > 0) {
    check_picture_size(state->run.refusedWidth, state->run.refusedHeight);
    state->run.drawStatus = kPictureTooLarge;
    return;
  }
  if (state->run.g_w <= 0 || state->run.g_h <= 0) {
    tell(*state, "Couldn't find image size");
    state->run.drawStatus = B_ERROR;
    return;
  }
  if (status_t status = check_picture_size(state->run.g_w, state->run.g_h); status != B_OK) {
    state->run.drawStatus = status;
    return;
  }
  state->run.g_frame = BRect(0, 0, state->run.g_w - 1, state->run.g_h - 1);
}

// A finished page: the one asked for is due, and then no later one is wanted. The library
// numbers the pages it finishes, as it skips those before the one asked for (a library that
// does not, numbering none, shows them all in turn); the PDF reader runs the page asked for
// alone. It is taken once the call returns: its memory stays readable until the picture is
// written, and the interpreter, told that enough pages came, is let go meanwhile.
int page_finished(ConversionState* state, unsigned long number) {
  if (state == nullptr || !state->run.feeding || state->run.g_drawn || state->run.pageDue) return 0;
  state->run.pagesSeen = number > 0 ? (int32)number : state->run.pagesSeen + 1;
  if (state->counting) return 0;
  if (state->kind == DocumentKind::kPostScript && state->run.pagesSeen < state->page) return 0;
  state->run.pageDue = true;
  state->run.stoppedAtPage = true;
  return kEnoughPages;
}

}  // namespace

void take_due_page(ConversionState* state) {
  if (!state->run.pageDue) return;
  state->run.pageDue = false;
  take_page(state);
}

void take_unshown_page(ConversionState* state) {
  if (state->run.g_drawn || !state->run.shown || state->counting) return;
  if (state->kind == DocumentKind::kPostScript && state->run.pagesSeen == 0 && state->page == 1)
    take_page(state);
}

namespace {

int answer_stdin(ConversionState* state, char* str, unsigned long count) {
  if (state == nullptr || count == 0 || str == nullptr) return 0;
  if (state->run.stdinRequests++ > 0) return 0;
  str[0] = kStdinLine;
  return 1;
}

}  // namespace

int gsdll_callback(int message, char* str, unsigned long count) {
  ConversionState* state = g_conversion;
  switch (message) {
    case GSDLL_STDIN:
      return answer_stdin(state, str, count);
    case GSDLL_STDOUT:
      if (state != nullptr && str != nullptr) state->run.output.Take(str, count);
      return (int)count;
    case GSDLL_DEVICE:
      if (count != 0 && state != nullptr) state->run.Device = str;
      return 0;
    case GSDLL_SYNC:
      // The device is shown at the end of a document, and when it fails; the renderer takes
      // it once it knows which.
      if (state != nullptr && state->run.feeding) state->run.shown = true;
      return 0;
    case GSDLL_PAGE:
      return page_finished(state, count);
    case GSDLL_SIZE:
      // A page taken: one refused before it no longer stands.
      if (state != nullptr) {
        state->run.g_w = (int32)(count & 0xFFFF);
        state->run.g_h = (int32)((count >> 16) & 0xFFFF);
        state->run.refusedWidth = state->run.refusedHeight = 0;
      }
      return 0;
    case GSDLL_POLL:
      return 0;
    case GSDLL_DOCUMENT_PAGES:
      if (state != nullptr) state->documentPages = (int32)count;
      return 0;
    case GSDLL_PAGE_REFUSED:
      if (state != nullptr) {
        state->run.refusedWidth = (int32)(count & 0xFFFFFFFF);
        state->run.refusedHeight = (int32)(count >> 32);
      }
      return 0;
    default:
      printf("Orvent: Callback: Unknown message %d\n", message);
      return 0;
  }
}
