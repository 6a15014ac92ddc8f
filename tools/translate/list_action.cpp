/*
 * Prints what a loaded add-on says of itself, then its input and output formats as two tables with
 * aligned columns. Write errors are not looked at here; main checks standard output once the
 * action is done.
 */
#include <stdio.h>

#include "actions.h"
#include "type_codes.h"

namespace {

// Versions are whole numbers of hundredths: 123 is shown as 1.23.
constexpr double kVersionScale = 100.0;

// The add-on fills its own tables; a string that runs to the end of its array still stops.
void print_format_row(const translation_format& row) {
  char type[kTypeCodeTextSize], group[kTypeCodeTextSize];
  format_type_code(row.type, type);
  format_type_code(row.group, group);
  printf("  %-10s %-10s %7.2f %10.2f  %-24.*s %.*s\n", type, group, row.quality, row.capability,
         B_MIME_STRING_LENGTH, row.MIME, B_MIME_STRING_LENGTH, row.name);
}

void print_format_table(const char* title, const translation_format* table) {
  printf("%s:\n", title);
  // These widths repeat those in print_format_row; change both together or the titles leave their
  // columns.
  printf("  %-10s %-10s %7s %10s  %-24s %s\n", "type", "group", "quality", "capability", "MIME",
         "name");
  int32 count = TranslatorImage::CountFormats(table);
  for (int32 i = 0; i < count; i++) print_format_row(table[i]);
}

}  // namespace

double shown_version(int32 version) { return version / kVersionScale; }

int list_add_on(const TranslatorImage& image) {
  printf("name: %s\n", image.Name());
  printf("info: %s\n", image.Info());
  printf("version: %.2f\n", shown_version(image.Version()));
  print_format_table("input formats", image.InputFormats());
  print_format_table("output formats", image.OutputFormats());
  return kExitSuccess;
}
