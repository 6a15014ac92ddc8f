#include "options.h"

#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <TranslatorFormats.h>

#include "standard_stream.h"
#include "status_report.h"
#include "type_codes.h"

namespace {

bool use_add_on(Options* options, const char* value);
bool use_type(Options* options, const char* value);
bool choose_list(Options* options, const char* value);
bool choose_identify(Options* options, const char* value);
bool choose_help(Options* options, const char* value);
bool choose_version(Options* options, const char* value);
bool choose_worker(Options* options, const char* value);
bool use_output_directory(Options* options, const char* value);
bool use_jobs(Options* options, const char* value);

std::string type_help();

struct OptionRow {
  const char* name;
  const char* alias;  // a second spelling, or null
  const char* value;  // what the option takes, as the usage text names it; null for none
  const char* help;
  bool (*apply)(Options* options, const char* value);
  std::string (*makeHelp)() = nullptr;  // for a help made from other tables
  bool hidden = false;                  // left out of the help
};

constexpr OptionRow kOptions[] = {
    {"-a", nullptr, "FILE", "load this translator add-on instead of the Orvent beside translate",
     use_add_on},
    {"-t", nullptr, "TYPE", nullptr, use_type, type_help},
    {"-o", nullptr, "DIR",
     "batch: convert every IN into DIR (a directory IN stands for the files in it), named "
     "after IN with the type's extension (.png without -t; .bits for any)",
     use_output_directory},
    {"-j", nullptr, "N",
     "batch: convert in N worker processes at once, each taking file after file (default: "
     "one per core)",
     use_jobs},
    {"-l", nullptr, nullptr, "list the add-on's name, information, version and formats",
     choose_list},
    {"-I", nullptr, nullptr, "identify IN: say what the add-on makes of it", choose_identify},
    {"-V", "--version", nullptr, "print the versions of translate and of the add-on",
     choose_version},
    {"-h", "--help", nullptr, "print this text", choose_help},
    {"--batch-worker", nullptr, nullptr, "", choose_worker, nullptr, true},
};

struct ActionShape {
  Action action;
  size_t leastOperands;
  size_t mostOperands;
  bool takesType;
  const char* synopsis;
};

constexpr size_t kNoLimit = (size_t)-1;

constexpr ActionShape kActionShapes[] = {
    {Action::kTranslate, 2, 2, true, "[-a FILE] [-t TYPE] IN OUT"},
    {Action::kBatch, 1, kNoLimit, true, "[-a FILE] [-t TYPE] [-j N] -o DIR IN..."},
    {Action::kIdentify, 1, 1, true, "[-a FILE] [-t TYPE] -I IN"},
    {Action::kList, 0, 0, false, "[-a FILE] -l"},
    {Action::kVersion, 0, 0, false, "[-a FILE] -V | --version"},
    {Action::kHelp, 0, 0, false, "-h | --help"},
    {Action::kWorker, 0, 0, true, nullptr},
};

const char kEndOfOptions[] = "--";
const char kAnyTypeName[] = "any";
// Each worker holds three descriptors in this process; more than this would run out of the
// usual limit of 1024 before it ran out of processors.
constexpr long kMostJobs = 256;

__attribute__((format(printf, 1, 2))) bool complain(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  fprintf(stderr, "translate: ");
  vfprintf(stderr, format, arguments);
  fprintf(stderr, "\n");
  va_end(arguments);
  return false;
}

bool choose_action(Options* options, Action action) {
  if (options->action != Action::kTranslate && options->action != action)
    return complain("%s", "give only one of -l, -I, -o, -V and -h");
  options->action = action;
  return true;
}

bool use_add_on(Options* options, const char* value) {
  options->addOnPath = value;
  return true;
}

std::string type_help() {
  return "output type: " + output_kinds_text("", true, ", ") + ", " + kAnyTypeName +
         " (the add-on's default) or four characters taken as a type code. Without -t, "
         "OUT's extension decides; standard output is png, and an OUT without an extension "
         "gets the add-on's default";
}

bool use_type(Options* options, const char* value) {
  if (const OutputKind* kind = output_kind_named(value))
    options->output = kind->choice;
  else if (strcmp(value, kAnyTypeName) == 0)
    options->output = OutputChoice{};
  else if (parse_type_code(value, &options->output.type))
    options->output.encoding = Encoding::kAsAddOnWrites;
  else
    return complain("unknown type \"%s\": give %s, %s or four characters", escaped(value).c_str(),
                    output_kinds_text("", false, ", ").c_str(), kAnyTypeName);
  options->typeGiven = true;
  options->typeName = value;
  return true;
}

bool use_output_directory(Options* options, const char* value) {
  options->outputDirectory = value;
  return choose_action(options, Action::kBatch);
}

bool use_jobs(Options* options, const char* value) {
  char* end = nullptr;
  long jobs = strtol(value, &end, 10);
  if (end == value || *end != '\0' || jobs < 1 || jobs > kMostJobs)
    return complain("-j takes a number of jobs from 1 to %ld, not \"%s\"", kMostJobs,
                    escaped(value).c_str());
  options->jobs = (int)jobs;
  return true;
}

bool choose_list(Options* options, const char*) { return choose_action(options, Action::kList); }
bool choose_identify(Options* options, const char*) {
  return choose_action(options, Action::kIdentify);
}
bool choose_help(Options* options, const char*) { return choose_action(options, Action::kHelp); }
bool choose_version(Options* options, const char*) {
  return choose_action(options, Action::kVersion);
}
bool choose_worker(Options* options, const char*) { return choose_action(options, Action::kWorker); }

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

// A batch names each output after the type it makes, so it takes only the types it can name.
bool check_batch_type(const Options& options) {
  if (options.action != Action::kBatch || !options.typeGiven) return true;
  if (options.output.type == 0 || output_kind_of(options.output) != nullptr) return true;
  return complain("-o takes -t %s or %s, not \"%s\"", output_kinds_text("", false, ", ").c_str(),
                  kAnyTypeName, escaped(options.typeName).c_str());
}

bool check_shape(const Options& options) {
  const ActionShape& shape = shape_of(options.action);
  if (options.action == Action::kHelp) return true;
  if (options.typeGiven && !shape.takesType)
    return complain("-t does not go with %s", options.action == Action::kList ? "-l" : "-V");
  if (options.jobs != 0 && options.action != Action::kBatch)
    return complain("%s", "-j goes only with -o");
  size_t count = options.operands.size();
  if (options.action == Action::kWorker && count != 0)
    return complain("%s", "a batch worker takes its files from the batch that starts it");
  if (count < shape.leastOperands || count > shape.mostOperands) {
    if (options.operands.empty()) return complain("%s", "no files given");
    return complain("too many or too few files: the form is translate %s", shape.synopsis);
  }
  return check_batch_type(options);
}

// The widest spelling is "-r, --resolution DPI".
constexpr int kSpellingWidth = 20;
constexpr int kHelpIndent = 2 + kSpellingWidth + 1;
constexpr int kLineWidth = 79;

// The help of one option, broken between words so that no line is wider than the terminal's
// usual 80 columns; the lines after the first are indented under it.
void print_wrapped(FILE* to, const char* text) {
  int column = kHelpIndent;
  while (*text != '\0') {
    size_t word = strcspn(text, " ");
    if (column > kHelpIndent && column + 1 + (int)word > kLineWidth) {
      fprintf(to, "\n%*s", kHelpIndent, "");
      column = kHelpIndent;
    } else if (column > kHelpIndent) {
      fputc(' ', to);
      column++;
    }
    fprintf(to, "%.*s", (int)word, text);
    column += (int)word;
    text += word;
    while (*text == ' ') text++;
  }
  fputc('\n', to);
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
    if (row == nullptr) return complain("unknown option %s", escaped(argument).c_str());
    const char* value = nullptr;
    if (row->value != nullptr) {
      if (i + 1 >= argc) return complain("%s needs a value", escaped(argument).c_str());
      value = argv[++i];
    }
    if (!row->apply(options, value)) return false;
  }
  return check_shape(*options);
}

void print_usage(FILE* to) {
  const char* lead = "usage:";
  for (const ActionShape& shape : kActionShapes) {
    if (shape.synopsis == nullptr) continue;
    fprintf(to, "%-6s translate %s\n", lead, shape.synopsis);
    lead = "";
  }
  fprintf(to,
          "Turns IN into OUT through a translator add-on; OUT is written as a new file.\n"
          "IN - reads standard input, and OUT - writes standard output (a PNG picture\n"
          "unless -t asks for another type). PNG and PPM files are read as pictures, and\n"
          "an EPS file with a DOS header as its PostScript.\n");
  for (const OptionRow& row : kOptions) {
    if (row.hidden) continue;
    char spelling[kSpellingWidth + 12];
    snprintf(spelling, sizeof(spelling), "%s%s%s%s%s", row.name, row.alias ? ", " : "",
             row.alias ? row.alias : "", row.value ? " " : "", row.value ? row.value : "");
    fprintf(to, "  %-*s ", kSpellingWidth, spelling);
    print_wrapped(to, row.makeHelp != nullptr ? row.makeHelp().c_str() : row.help);
  }
}

bool choose_output(const Options& options, const char* outPath, OutputChoice* choice) {
  if (options.typeGiven) {
    *choice = options.output;
    return true;
  }
  if (is_standard_stream(outPath)) {
    *choice = output_kind_named("png")->choice;
    return true;
  }
  std::string extension = extension_of(outPath);
  if (extension.empty()) {
    *choice = OutputChoice{};
    return true;
  }
  const OutputKind* kind = output_kind_named(extension.c_str());
  if (kind == nullptr) return false;
  *choice = kind->choice;
  return true;
}
