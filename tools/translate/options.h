// The command line: which action, on which files, with which add-on and output type.
#ifndef ORVENT_TOOLS_TRANSLATE_OPTIONS_H
#define ORVENT_TOOLS_TRANSLATE_OPTIONS_H

#include <SupportDefs.h>
#include <stdio.h>

#include <vector>

enum class Action { kTranslate, kList, kIdentify, kHelp };

struct Options {
  Action action = Action::kTranslate;
  const char* addOnPath = nullptr;  // null: the Orvent beside translate
  uint32 outType = 0;               // 0: any
  bool typeGiven = false;
  std::vector<const char*> operands;
};

// False, after a one-line message on standard error, when the arguments make no command.
bool parse_options(int argc, char** argv, Options* options);

void print_usage(FILE* to);

#endif
