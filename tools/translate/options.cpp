#include "options.h"

#include <string.h>

#include "type_codes.h"

namespace {

bool use_add_on(Options* options, const char* value);
bool use_type(Options* options, const char* value);
bool choose_list(Options* options, const char* value);
bool choose_identify(Options* options, const char* value);
bool choose_help(Options* options, const char* value);

struct OptionRow {
  const char* name;
  const char* alias;  // a second spelling, or null
  const char* value;  // what the option takes, as the usage text names it; null for none
  const char* help;
  bool (*apply)(Options* options, const char* value);
};

// Later options (output formats, batches, jobs, output directories) are further rows here.
constexpr OptionRow kOptions[] = {
    {"-a", nullptr, "FILE", "load this translator add-on instead of the Orvent beside translate",
     use_add_on},
    {"-t", nullptr, "TYPE", "output type: bits, eps, any (the default) or four characters",
     use_type},
    {"-l", nullptr, nullptr, "list the add-on's name, information, version and formats",
     choose_list},
    {"-I", nullptr, nullptr, "identify IN: say what the add-on makes of it", choose_identify},
    {"-h", "--help", nullptr, "print this text", choose_help},
};

struct ActionShape {
  Action action;
  size_t operands;
  bool takesType;
  const char* synopsis;
};

constexpr ActionShape kActionShapes[] = {
    {Action::kTranslate, 2, true, "[-a FILE] [-t TYPE] IN OUT"},
    {Action::kIdentify, 1, true, "[-a FILE] [-t TYPE] -I IN"},
    {Action::kList, 0, false, "[-a FILE] -l"},
    {Action::kHelp, 0, false, "-h | --help"},
};

const char kEndOfOptions[] = "--";

bool complain(const char* format, const char* detail) {
  fprintf(stderr, "translate: ");
  fprintf(stderr, format, detail);
  fprintf(stderr, "\n");
  return false;
}

bool choose_action(Options* options, Action action) {
  if (options->action != Action::kTranslate && options->action != action)
    return complain("%s", "give only one of -l, -I and -h");
  options->action = action;
  return true;
}

bool use_add_on(Options* options, const char* value) {
  options->addOnPath = value;
  return true;
}

bool use_type(Options* options, const char* value) {
  if (!parse_type_name(value, &options->outType))
    return complain("unknown type \"%s\": give bits, eps, any or four characters", value);
  options->typeGiven = true;
  return true;
}

bool choose_list(Options* options, const char*) { return choose_action(options, Action::kList); }
bool choose_identify(Options* options, const char*) {
  return choose_action(options, Action::kIdentify);
}
bool choose_help(Options* options, const char*) { return choose_action(options, Action::kHelp); }

const OptionRow* find_option(const char* argument) {
  for (const OptionRow& row : kOptions)
    if (strcmp(argument, row.name) == 0 || (row.alias && strcmp(argument, row.alias) == 0))
      return &row;
  return nullptr;
}

const ActionShape& shape_of(Action action) {
  for (const ActionShape& shape : kActionShapes)
    if (shape.action == action) return shape;
  return kActionShapes[0];
}

bool looks_like_option(const char* argument) { return argument[0] == '-' && argument[1] != '\0'; }

bool check_shape(const Options& options) {
  const ActionShape& shape = shape_of(options.action);
  if (options.action == Action::kHelp) return true;
  if (options.typeGiven && !shape.takesType) return complain("%s", "-t does not go with -l");
  if (options.operands.size() != shape.operands) {
    if (options.operands.empty()) return complain("%s", "no files given");
    return complain("too many or too few files: the form is translate %s", shape.synopsis);
  }
  return true;
}

}  // namespace

bool parse_options(int argc, char** argv, Options* options) {
  bool optionsEnded = false;
  for (int i = 1; i < argc; i++) {
    const char* argument = argv[i];
    if (optionsEnded || !looks_like_option(argument)) {
      options->operands.push_back(argument);
      continue;
    }
    if (strcmp(argument, kEndOfOptions) == 0) {
      optionsEnded = true;
      continue;
    }
    const OptionRow* row = find_option(argument);
    if (row == nullptr) return complain("unknown option %s", argument);
    const char* value = nullptr;
    if (row->value != nullptr) {
      if (i + 1 >= argc) return complain("%s needs a value", argument);
      value = argv[++i];
    }
    if (!row->apply(options, value)) return false;
  }
  return check_shape(*options);
}

void print_usage(FILE* to) {
  const char* lead = "usage:";
  for (const ActionShape& shape : kActionShapes) {
    fprintf(to, "%-6s translate %s\n", lead, shape.synopsis);
    lead = "";
  }
  fprintf(to, "Turns IN into OUT through a translator add-on; OUT is written as a new file.\n");
  for (const OptionRow& row : kOptions) {
    char spelling[32];
    snprintf(spelling, sizeof(spelling), "%s%s%s%s%s", row.name, row.alias ? ", " : "",
             row.alias ? row.alias : "", row.value ? " " : "", row.value ? row.value : "");
    fprintf(to, "  %-12s %s\n", spelling, row.help);
  }
}
