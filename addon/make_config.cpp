#include <new>

#include "translator/entry_points.h"
#include "ui/config_view.h"

// The extension message is not read. The view belongs to the caller; with nowhere to put it,
// none is built.
extern "C" status_t MakeConfig(BMessage*, BView** outView, BRect* outExtent) {
  if (outView == nullptr) return B_BAD_VALUE;
  EPSConfigView* view = new (std::nothrow) EPSConfigView(kConfigViewFrame);
  *outView = view;
  if (view == nullptr) return B_NO_MEMORY;
  if (outExtent != nullptr) *outExtent = view->Bounds();
  return B_OK;
}
