// The interpreter arguments, beyond the old ones, that the add-on writes and the adapter reads
// back from the argument vector: the page, the resolution, the page size, the paper and the
// rectangle to fit, under Ghostscript's own command-line names.
#ifndef ORVENT_GSDLL_ARGUMENTS_H
#define ORVENT_GSDLL_ARGUMENTS_H

namespace gsdll_arguments {

constexpr char kDevicePrefix[] = "-sDEVICE=";
constexpr char kPaperPrefix[] = "-sPAPERSIZE=";
constexpr char kFirstPagePrefix[] = "-dFirstPage=";
constexpr char kLastPagePrefix[] = "-dLastPage=";
constexpr char kResolutionPrefix[] = "-r";
constexpr char kWidthPrefix[] = "-dDEVICEWIDTHPOINTS=";
constexpr char kHeightPrefix[] = "-dDEVICEHEIGHTPOINTS=";
constexpr char kFitPage[] = "-dFitPage";
// Followed by WIDTHxHEIGHT in pixels.
constexpr char kFitSizePrefix[] = "-g";
// The paper of a vector that names none: the add-on leaves it out, which keeps the vector
// (and so the template it keys) the same for every host on such a system.
constexpr char kDefaultPaper[] = "letter";

}  // namespace gsdll_arguments

#endif
