/*
 * Turns the command line into Options, prints the usage text and settles the output type. kOptions
 * ties each spelling to a function that checks and stores its value, and kActionShapes says how
 * many operands and which options an action takes. parse_options applies the options as it meets
 * them and collects their bits; check_shape judges the combination afterwards, when the action is
 * known, so options may come in any order. The first complaint ends the parsing. The usage text is
 * made from the same two tables, so a new row shows up there by itself unless it is hidden or has
 * no synopsis.
 */
#include "options.h"

#include <errno.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <TranslatorFormats.h>

#include "io/bitmap_image.h"
#include "standard_stream.h"
#include "status_report.h"
#include "type_codes.h"

namespace {

// Declared ahead because kOptions takes their addresses. Each returns false once it has
// complained, and gets a null value when its row names none.
bool use_add_on(Options* options, const char* value);
bool use_type(Options* options, const char* value);
bool use_page(Options* options, const char* value);
bool use_all_pages(Options* options, const char* value);
bool use_resolution(Options* options, const char* value);
bool use_size(Options* options, const char* value);
bool use_eps_level(Options* options, const char* value);
bool choose_list(Options* options, const char* value);
bool choose_identify(Options* options, const char* value);
bool choose_help(Options* options, const char* value);
bool choose_version(Options* options, const char* value);
bool choose_worker(Options* options, const char* value);
bool use_output_directory(Options* options, const char* value);
bool use_jobs(Options* options, const char* value);

std::string type_help();

// The options that only some actions take, one bit each.
enum OptionBit : uint32 {
  kTypeBit = 1 << 0,
  kPageBit = 1 << 1,
  kAllPagesBit = 1 << 2,
  kResolutionBit = 1 << 3,
  kSizeBit = 1 << 4,
  kEpsLevelBit = 1 << 5,
};
constexpr uint32 kConversionBits =
    kTypeBit | kPageBit | kAllPagesBit | kResolutionBit | kSizeBit | kEpsLevelBit;

struct OptionRow {
  const char* name;
  const char* alias;  // a second spelling, or null
  const char* value;  // what the option takes, as the usage text names it; null for none
  // May be null only where makeHelp is set; otherwise print_usage hands it to print_wrapped, which
  // reads it.
  const char* help;
  bool (*apply)(Options* options, const char* value);
  // With 0, check_options_taken never refuses the option; -j is such a one, and check_shape tests
  // it by itself.
  uint32 bit = 0;                       // for an option that only some actions take
  std::string (*makeHelp)() = nullptr;  // for a help made from other tables
  bool hidden = false;                  // left out of the help
};

constexpr OptionRow kOptions[] = {
    {"-a", nullptr, "FILE", "load this translator add-on instead of the Orvent beside translate",
     use_add_on},
    {"-t", nullptr, "TYPE", nullptr, use_type, kTypeBit, type_help},
    {"-p", "--page", "N", "the page to convert, counted from 1 (default 1)", use_page, kPageBit},
    {"--all-pages", nullptr, nullptr,
     "every page, each into a file of its own: OUT with -N before its extension, N "
     "zero-padded to the digits of the page count (doc-01.png ... doc-12.png)",
     use_all_pages, kAllPagesBit},
    {"-r", "--resolution", "DPI", "render at DPI dots per inch (default 72: a point is a pixel)",
     use_resolution, kResolutionBit},
    {"--size", nullptr, "WxH", "scale the picture to fit W x H pixels, keeping its aspect",
     use_size, kSizeBit},
    {"--eps-level", nullptr, "N",
     "EPS from a picture in a compact form: 2 (RunLength, ASCII85) or 3 (Flate, ASCII85); "
     "without it, the form the add-on's settings name (EPSF-2.0 in ASCIIHex unless they "
     "say eps_level)",
     use_eps_level, kEpsLevelBit},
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
    {"-I", nullptr, nullptr,
     "identify IN: say what the add-on makes of it, with its pages and page size where it "
     "tells them",
     choose_identify},
    {"-V", "--version", nullptr, "print the versions of translate and of the add-on, and its sandbox",
     choose_version},
    {"-h", "--help", nullptr, "print this text", choose_help},
    {"--batch-worker", nullptr, nullptr, "", choose_worker, 0, nullptr, true},
};

struct ActionShape {
  Action action;
  // May be null only for an action that accepts all the bits, since check_options_taken prints it
  // when it refuses an option.
  const char* option;  // the option that asks for the action, as complaints name it
  size_t leastOperands;
  size_t mostOperands;
  uint32 accepted;  // the option bits it takes
  // Null keeps the action out of the usage text.
  const char* synopsis;
};

// The largest size_t, so no operand count can exceed it.
constexpr size_t kNoLimit = (size_t)-1;

constexpr ActionShape kActionShapes[] = {
    {Action::kTranslate, nullptr, 2, 2, kConversionBits, "[-a FILE] [-t TYPE] [RENDERING] IN OUT"},
    {Action::kBatch, "-o", 1, kNoLimit, kConversionBits,
     "[-a FILE] [-t TYPE] [RENDERING] [-j N] -o DIR IN..."},
    {Action::kIdentify, "-I", 1, 1, kTypeBit | kPageBit, "[-a FILE] [-t TYPE] [-p N] -I IN"},
    {Action::kList, "-l", 0, 0, 0, "[-a FILE] -l"},
    {Action::kVersion, "-V", 0, 0, 0, "[-a FILE] -V | --version"},
    {Action::kHelp, "-h", 0, 0, kConversionBits, "-h | --help"},
    {Action::kWorker, "--batch-worker", 0, 0, kConversionBits, nullptr},
};

const char kRenderingOptions[] =
    "RENDERING is [-p N | --all-pages] [-r DPI] [--size WxH] [--eps-level N].";
const char kEndOfOptions[] = "--";
const char kAnyTypeName[] = "any";
// Each worker holds three descriptors in this process; more than this would run out of the
// usual limit of 1024 before it ran out of processors.
constexpr long kMostJobs = 256;
// Beyond any printer's; a page at this resolution is already some 85000 pixels wide.
constexpr double kLargestResolution = 10000;

// The result is false in all cases, so a function can report and fail in one return statement. The
// attribute has the compiler check the arguments against the format.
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
  // kTranslate also stands for no action chosen yet. Giving the same action twice passes, while -l
  // followed by -I is refused.
  if (options->action != Action::kTranslate && options->action != action)
    return complain("%s", "give only one of -l, -I, -o, -V and -h");
  options->action = action;
  return true;
}

bool use_add_on(Options* options, const char* value) {
  options->addOnPath = value;
  return true;
}

// Built when the help is printed, so that the names listed are those output_kinds_text gives.
std::string type_help() {
  return "output type: " + output_kinds_text("", true, ", ") + ", " + kAnyTypeName +
         " (the add-on's default) or four characters taken as a type code. Without -t, "
         "OUT's extension decides; standard output is png, and an OUT without an extension "
         "gets the add-on's default";
}

bool use_type(Options* options, const char* value) {
  // The order matters: the name of a kind wins, then "any", and only what is left is tried as a
  // type code.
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
  // Kept as it was typed, for complaints such as check_batch_type's.
  options->typeName = value;
  return true;
}

// A whole decimal number from `least` to `most`, and nothing after it but `end`.
bool parse_number(const char* text, long long least, long long most, char end, long long* value,
                  const char** rest) {
  char* after = nullptr;
  // strtoll tells an overflow through errno and does not clear it on success, so an old error
  // would look like a new one.
  errno = 0;
  long long number = strtoll(text, &after, 10);
  // The digit test refuses what strtoll itself would let through, leading white space and a sign:
  // "+5" fails here.
  if (after == text || *after != end || errno != 0 || number < least || number > most ||
      !(*text >= '0' && *text <= '9'))
    return false;
  *value = number;
  // This is the end character itself, not the one after it, so a caller that reads on must step
  // over it.
  if (rest != nullptr) *rest = after;
  return true;
}

bool use_page(Options* options, const char* value) {
  long long page;
  // The upper limit makes the cast to int32 exact, and the lower one leaves 0 free to mean that no
  // page was given, as check_pages reads it.
  if (!parse_number(value, 1, INT32_MAX, '\0', &page, nullptr))
    return complain("--page takes a page number from 1, not \"%s\"", escaped(value).c_str());
  options->page = (int32)page;
  return true;
}

bool use_all_pages(Options* options, const char*) {
  options->allPages = true;
  return true;
}

bool use_resolution(Options* options, const char* value) {
  char* end = nullptr;
  double resolution = strtod(value, &end);
  // Written as !(resolution > 0) so that NaN, which strtod accepts, is refused too; infinity fails
  // the upper limit. The test of *end turns away "72dpi".
  if (end == value || *end != '\0' || !(resolution > 0) || resolution > kLargestResolution)
    return complain("--resolution takes dots per inch above 0 and up to %g, not \"%s\"",
                    kLargestResolution, escaped(value).c_str());
  options->resolution = (float)resolution;
  return true;
}

// Sides and area as the host's readers take them, which is what it can write as well.
bool use_size(Options* options, const char* value) {
  long long width, height;
  const char* rest = nullptr;
  // The second number is read only if the first was, because rest is null until then. For
  // "640x480" rest points at the "x" and rest + 1 at "480".
  bool read = parse_number(value, 1, (long long)kLargestSide, 'x', &width, &rest) &&
              parse_number(rest + 1, 1, (long long)kLargestSide, '\0', &height, nullptr);
  // read is tested first, since the two numbers may not be set when it is false.
  if (!read || (uint64)width * (uint64)height > kLargestArea)
    return complain("--size takes WxH, each side from 1 to %llu pixels and %llu in all, not \"%s\"",
                    (unsigned long long)kLargestSide, (unsigned long long)kLargestArea,
                    escaped(value).c_str());
  options->width = (int32)width;
  options->height = (int32)height;
  return true;
}

bool use_eps_level(Options* options, const char* value) {
  if (strcmp(value, "2") != 0 && strcmp(value, "3") != 0)
    return complain("--eps-level takes 2 or 3, not \"%s\"", escaped(value).c_str());
  // The value is exactly "2" or "3" by now, so its one character gives the number.
  options->epsLevel = value[0] - '0';
  return true;
}

bool use_output_directory(Options* options, const char* value) {
  options->outputDirectory = value;
  // -o both names the directory and asks for the batch, so it clashes with -l or -I as those clash
  // with each other.
  return choose_action(options, Action::kBatch);
}

// The action may not be known yet, so -j is taken here whatever it is, and check_shape refuses it
// without -o. As 0 is not accepted, jobs stays 0 only when -j was not given.
bool use_jobs(Options* options, const char* value) {
  long long jobs;
  if (!parse_number(value, 1, kMostJobs, '\0', &jobs, nullptr))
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

// Only a whole spelling matches: "-r72" and "--size=640x480" are unknown options, and the value
// must be the next argument.
const OptionRow* find_option(const char* argument) {
  for (const OptionRow& row : kOptions)
    if (strcmp(argument, row.name) == 0 || (row.alias && strcmp(argument, row.alias) == 0))
      return &row;
  return nullptr;
}

// An action without a row of its own gets the first row, so the translate row must stay first.
const ActionShape& shape_of(Action action) {
  for (const ActionShape& shape : kActionShapes)
    if (shape.action == action) return shape;
  return kActionShapes[0];
}

// A lone "-" is an operand, the standard stream, while "--" does count as an option and is dealt
// with in parse_options.
bool looks_like_option(const char* argument) { return argument[0] == '-' && argument[1] != '\0'; }

// A batch names each output after the type it makes, so it takes only the types it can name.
bool check_batch_type(const Options& options) {
  if (options.action != Action::kBatch || !options.typeGiven) return true;
  // Type 0 passes without a kind. A type given as four characters passes only if output_kind_of
  // finds a kind for it.
  if (options.output.type == 0 || output_kind_of(options.output) != nullptr) return true;
  return complain("-o takes -t %s or %s, not \"%s\"", output_kinds_text("", false, ", ").c_str(),
                  kAnyTypeName, escaped(options.typeName).c_str());
}

bool check_options_taken(const ActionShape& shape, uint32 given) {
  for (const OptionRow& row : kOptions)
    if ((row.bit & given & ~shape.accepted) != 0)
      return complain("%s does not go with %s", row.name, shape.option);
  return true;
}

bool check_pages(const Options& options) {
  if (options.page != 0 && options.allPages)
    return complain("%s", "give --page or --all-pages, not both");
  // Only kTranslate has an OUT, its second operand; a batch's operands are all inputs. The size is
  // tested before operands[1] is read.
  if (options.allPages && options.action == Action::kTranslate && options.operands.size() == 2 &&
      is_standard_stream(options.operands[1]))
    return complain("%s", "--all-pages writes a file for each page; give OUT a name, not -");
  return true;
}

bool check_shape(const Options& options, uint32 given) {
  const ActionShape& shape = shape_of(options.action);
  // Help is given even with stray files or options beside it, though another action beside -h was
  // already refused by choose_action.
  if (options.action == Action::kHelp) return true;
  if (!check_options_taken(shape, given)) return false;
  if (options.jobs != 0 && options.action != Action::kBatch)
    return complain("%s", "-j goes only with -o");
  size_t count = options.operands.size();
  // Must come before the general count test, whose complaint would print the worker's null
  // synopsis.
  if (options.action == Action::kWorker && count != 0)
    return complain("%s", "a batch worker takes its files from the batch that starts it");
  if (count < shape.leastOperands || count > shape.mostOperands) {
    if (options.operands.empty()) return complain("%s", "no files given");
    return complain("too many or too few files: the form is translate %s", shape.synopsis);
  }
  return check_pages(options) && check_batch_type(options);
}

// The widest spelling is "-r, --resolution DPI"; two spaces always stand after it.
constexpr int kSpellingWidth = 20;
// 2 + 20 + 2 = 24, the width of the "  %-*s  " that print_usage puts before the help; the two must
// agree.
constexpr int kHelpIndent = 2 + kSpellingWidth + 2;
constexpr int kLineWidth = 79;

// The help of one option, broken between words so that no line is wider than the terminal's
// usual 80 columns; the lines after the first are indented under it.
void print_wrapped(FILE* to, const char* text) {
  // Starts at the indent and not at 0, because print_usage has already filled the line up to
  // there.
  int column = kHelpIndent;
  while (*text != '\0') {
    size_t word = strcspn(text, " ");
    // The 1 is the space before the word: at column 70 a word of 8 letters ends at 79 and stays,
    // and one of 9 goes to the next line. A word too long for a whole line is printed as it is,
    // since no break is made at the start of a line.
    if (column > kHelpIndent && column + 1 + (int)word > kLineWidth) {
      // An empty string padded to kHelpIndent makes the indent.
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
  uint32 given = 0;
  for (int i = 1; i < argc; i++) {
    const char* argument = argv[i];
    // After "--" even an argument with a leading dash is an operand, which is how a file named
    // "-x" can be given.
    if (optionsEnded || !looks_like_option(argument)) {
      options->operands.push_back(argument);
      continue;
    }
    // Tested before the lookup, since kOptions has no row for it and it would be called unknown.
    if (strcmp(argument, kEndOfOptions) == 0) {
      optionsEnded = true;
      continue;
    }
    const OptionRow* row = find_option(argument);
    if (row == nullptr) return complain("unknown option %s", escaped(argument).c_str());
    const char* value = nullptr;
    if (row->value != nullptr) {
      if (i + 1 >= argc) return complain("%s needs a value", escaped(argument).c_str());
      // The next argument is the value whatever it looks like, so "-o -l" names a directory "-l".
      // Advancing i keeps it from being read again as an option or operand.
      value = argv[++i];
    }
    if (!row->apply(options, value)) return false;
    given |= row->bit;
  }
  return check_shape(*options, given);
}

void print_usage(FILE* to) {
  const char* lead = "usage:";
  for (const ActionShape& shape : kActionShapes) {
    if (shape.synopsis == nullptr) continue;
    fprintf(to, "%-6s translate %s\n", lead, shape.synopsis);
    // Later lines get a blank lead, padded to the same six columns, so the forms stand under one
    // another.
    lead = "";
  }
  fprintf(to,
          "Turns IN into OUT through a translator add-on; OUT is written as a new file.\n"
          "IN - reads standard input, and OUT - writes standard output (a PNG picture\n"
          "unless -t asks for another type). PNG, PPM, PGM and PBM files are read as\n"
          "pictures, and an EPS file with a DOS header as its PostScript.\n"
          "A document is rendered as Ghostscript renders it at its defaults: the page\n"
          "asked for (default 1), at its size (the bounding box for EPS, otherwise the\n"
          "page size the document sets, Letter where it sets none), at 72 dots per inch\n"
          "(a point is a pixel) unless -r says otherwise, and anti-aliased as the\n"
          "settings say (4x4 by default).\n%s\n",
          kRenderingOptions);
  for (const OptionRow& row : kOptions) {
    if (row.hidden) continue;
    char spelling[kSpellingWidth + 12];
    // Parts a row lacks become empty strings, giving "-r, --resolution DPI" for a full row and
    // "-l" for a bare one. A spelling over kSpellingWidth would push its help out of line.
    snprintf(spelling, sizeof(spelling), "%s%s%s%s%s", row.name, row.alias ? ", " : "",
             row.alias ? row.alias : "", row.value ? " " : "", row.value ? row.value : "");
    fprintf(to, "  %-*s  ", kSpellingWidth, spelling);
    // The string makeHelp returns lives until the end of this statement, so its c_str() holds
    // while print_wrapped runs.
    print_wrapped(to, row.makeHelp != nullptr ? row.makeHelp().c_str() : row.help);
  }
}

// Goes from the most explicit to the least: -t, then standard output, then the extension of the
// path. It returns false, with choice untouched and nothing printed, only for an extension that
// names no output kind; the message is left to the caller.
bool choose_output(const Options& options, const char* outPath, OutputChoice* choice) {
  if (options.typeGiven) {
    *choice = options.output;
    return true;
  }
  // The result of the lookup is used without a test, so a kind named "png" must exist.
  if (is_standard_stream(outPath)) {
    *choice = output_kind_named("png")->choice;
    return true;
  }
  std::string extension = extension_of(outPath);
  if (extension.empty()) {
    *choice = OutputChoice{};
    return true;
  }
  // Unlike -t, an extension is not tried as "any" or as a four-character code.
  const OutputKind* kind = output_kind_named(extension.c_str());
  if (kind == nullptr) return false;
  *choice = kind->choice;
  return true;
}
