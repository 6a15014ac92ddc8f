#include "translator/entry_points.h"

// The settings view is not built yet: there is nothing to show.
extern "C" status_t MakeConfig(BMessage*, BView** outView, BRect*) {
  if (outView != nullptr) *outView = nullptr;
  return B_ERROR;
}
