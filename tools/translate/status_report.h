// The host's messages on standard error, one line each, beginning "translate: ".
#ifndef ORVENT_TOOLS_TRANSLATE_STATUS_REPORT_H
#define ORVENT_TOOLS_TRANSLATE_STATUS_REPORT_H

#include <SupportDefs.h>

#include "io/read_problem.h"

// Enough for the longest status name with its number.
constexpr size_t kStatusTextSize = 64;

// "B_NO_TRANSLATOR (-2147465216)", or "unknown status (-5)" for a value without a name.
void describe_status(status_t status, char (&text)[kStatusTextSize]);

// "translate: SUBJECT: B_NO_TRANSLATOR (-2147465216)"
void report_status(const char* subject, status_t status);

// "translate: SUBJECT: TEXT", for what the host refuses by itself.
void report_problem(const char* subject, const char* text);

// "translate: SUBJECT: PNG: the file ends before its picture does: B_BAD_DATA (-2147483632)",
// or report_status's line where no words came with the status.
void report_read_problem(const char* subject, status_t status, const ReadProblem& problem);

#endif
