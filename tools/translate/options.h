// The command line: which action, on which files, with which add-on and output type.
#ifndef ORVENT_TOOLS_TRANSLATE_OPTIONS_H
#define ORVENT_TOOLS_TRANSLATE_OPTIONS_H

#include <SupportDefs.h>
#include <stdio.h>

#include <vector>

#include "output_kinds.h"

// kWorker: a batch's long-lived worker, which the batch starts; not for people to run.
enum class Action { kTranslate, kList, kIdentify, kBatch, kVersion, kHelp, kWorker };

struct Options {
  Action action = Action::kTranslate;
  const char* addOnPath = nullptr;  // null: the Orvent beside translate
  OutputChoice output;              // as -t asks
  bool typeGiven = false;
  const char* typeName = nullptr;  // -t as given, for what is said of it
  const char* outputDirectory = nullptr;  // -o
  int jobs = 0;                           // -j; 0: one per core
  // What the extension message asks of the add-on; 0 where the option was not given.
  int32 page = 0;  // --page
  bool allPages = false;  // --all-pages
  float resolution = 0;   // --resolution
  int32 width = 0;  // --size WxH
  int32 height = 0;
  int32 epsLevel = 0;  // --eps-level: 2 or 3
  std::vector<const char*> operands;
};

// False, after a one-line message on standard error, when the arguments make no command.
bool parse_options(int argc, char** argv, Options* options);

void print_usage(FILE* to);

// What OUT is to be: what -t asks; without -t, PNG on standard output, the kind OUT's
// extension names, or the add-on's default for an OUT without one. False for an extension
// that names nothing translate writes.
bool choose_output(const Options& options, const char* outPath, OutputChoice* choice);

#endif
