// Four-character type codes as a person writes them on the command line and reads them back.
#ifndef ORVENT_TOOLS_TRANSLATE_TYPE_CODES_H
#define ORVENT_TOOLS_TRANSLATE_TYPE_CODES_H

#include <SupportDefs.h>

// PostScript, EPS and PDF, as Orvent's format tables name them.
constexpr uint32 kEpsType = 'EPS ';

// Any four characters, read as the platform writes 'TEXT'; false for anything else.
bool parse_type_code(const char* text, uint32* type);

// Enough for "'abcd'" and for "0x12345678" with its NUL.
constexpr size_t kTypeCodeTextSize = 11;

// "'EPS '" when all four bytes are printable, otherwise the code in hexadecimal.
void format_type_code(uint32 type, char (&text)[kTypeCodeTextSize]);

#endif
