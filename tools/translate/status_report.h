// The host's messages on standard error, one line each, beginning "translate: ". A status is
// told in words with its name after ("No such file or directory (B_ENTRY_NOT_FOUND)"), and a
// file name is escaped, so that a name holding a newline cannot forge a line of its own.
#ifndef ORVENT_TOOLS_TRANSLATE_STATUS_REPORT_H
#define ORVENT_TOOLS_TRANSLATE_STATUS_REPORT_H

#include <SupportDefs.h>

#include <string>

#include "io/read_problem.h"

// The name with each control character, and the backslash, written as a C escape: "a\nb".
std::string escaped(const char* name);
inline std::string escaped(const std::string& name) { return escaped(name.c_str()); }

// "No translator for this data (B_NO_TRANSLATOR)"; "unknown status (-5)" for a value
// without a name, and the C library's words for an errno value the kit has no name for.
std::string describe_status(status_t status);

// "translate: SUBJECT: No translator for this data (B_NO_TRANSLATOR)"
void report_status(const char* subject, status_t status);

// "translate: SUBJECT: TEXT", for what the host refuses by itself.
void report_problem(const char* subject, const char* text);

// "translate: SUBJECT: PNG: the file ends before its picture does: Bad data (B_BAD_DATA)",
// or report_status's line where no words came with the status.
void report_read_problem(const char* subject, status_t status, const ReadProblem& problem);

#endif
