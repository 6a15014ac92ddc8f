// The command line: which action, on which files, with which add-on and output type.
#ifndef ORVENT_TOOLS_TRANSLATE_OPTIONS_H
#define ORVENT_TOOLS_TRANSLATE_OPTIONS_H

#include <SupportDefs.h>
#include <stdio.h>

#include <vector>

enum class Action { kTranslate, kList, kIdentify, kBatch, kHelp };

struct Options {
  Action action = Action::kTranslate;
  const char* addOnPath = nullptr;  // null: the Orvent beside translate
  uint32 outType = 0;               // 0: any
  bool typeGiven = false;
  const char* typeName = nullptr;  // -t as given, handed on to the batch's workers
  bool pngOutput = false;          // -t png: the add-on's bitmap, written as PNG
  const char* outputDirectory = nullptr;  // -o
  int jobs = 0;                           // -j; 0: one per core
  std::vector<const char*> operands;
};

// False, after a one-line message on standard error, when the arguments make no command.
bool parse_options(int argc, char** argv, Options* options);

void print_usage(FILE* to);

// Whether OUT is written as PNG: asked with -t png, or, with no -t, for an OUT ending in .png.
bool writes_png(const Options& options, const char* outPath);

#endif
