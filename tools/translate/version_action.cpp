#include <stdio.h>

#include <DataIO.h>
#include <Message.h>

#include "actions.h"
#include "formats/extension_fields.h"
#include "gsdll/sandbox_layers.h"
#include "status_report.h"

namespace {

// A document Identify knows at once as PostScript of one page, without running it.
constexpr char kOnePage[] = "%!PS\n%%Pages: 1\n";

// The sandbox the add-on's interpreter runs in, where the add-on tells it: asked of Identify,
// in the extension message, about a document of its kind.
void print_add_on_sandbox(const TranslatorImage& image) {
  BMallocIO document;
  document.Write(kOnePage, sizeof(kOnePage) - 1);
  BMessage extension;
  extension.AddBool(kInterpreterSandboxField, true);
  translator_info info = {};
  int32 applied = 0, refused = 0;
  if (image.Identify(&document, nullptr, &extension, &info, 0) != B_OK ||
      extension.FindInt32(kSandboxLayersField, &applied) != B_OK ||
      extension.FindInt32(kSandboxRefusedField, &refused) != B_OK)
    return;
  char text[128];
  gsdll::describe_sandbox((uint32)applied, (uint32)refused, text, sizeof(text));
  printf("%s\n", text);
}

}  // namespace

void print_own_version() { printf("translate %s\n", ORVENT_VERSION); }

int print_add_on_version(const TranslatorImage& image, const char* path) {
  printf("%s %.2f (%s)\n", image.Name(), shown_version(image.Version()), escaped(path).c_str());
  print_add_on_sandbox(image);
  return kExitSuccess;
}
