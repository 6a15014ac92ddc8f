// What translate can write, in one table that serves OUT's extension, the words -t takes, the
// help, the refusal of an extension it cannot write, and the names a batch gives its outputs.
#ifndef ORVENT_TOOLS_TRANSLATE_OUTPUT_KINDS_H
#define ORVENT_TOOLS_TRANSLATE_OUTPUT_KINDS_H

#include <SupportDefs.h>

#include <string>

// Who makes the file: the add-on, or the host from the add-on's bitmap.
enum class Encoding { kAsAddOnWrites, kPng, kPpm };

struct OutputChoice {
  uint32 type = 0;  // what the add-on is asked for; 0: its default
  Encoding encoding = Encoding::kAsAddOnWrites;
};

struct OutputKind {
  const char* name;  // the word -t takes, and the extension behind the dot
  OutputChoice choice;
  const char* description;
};

// What the add-on makes is EPS, and it copies a document as it is, without rendering it.
bool asks_for_eps(const OutputChoice& choice);

// The kind -t NAME or an extension NAME (in any case) stands for, or null.
const OutputKind* output_kind_named(const char* name);
// The kind that makes what `choice` makes, or null for a type of the add-on's own.
const OutputKind* output_kind_of(const OutputChoice& choice);

// The extension of a path's last component, less its dot; "" when it has none (a leading
// dot begins a name, not an extension).
std::string extension_of(const std::string& path);

// The kinds' names, each behind `prefix` and, when `described`, followed by its description
// in parentheses; `last` stands before the last one: "png, ppm, eps and bits".
std::string output_kinds_text(const char* prefix, bool described, const char* last);

#endif
