// The structures of the Translation Kit's add-on protocol.
#ifndef KIT_TRANSLATION_DEFS_H
#define KIT_TRANSLATION_DEFS_H

#include <stddef.h>

#include <SupportDefs.h>

typedef int32 translator_id;

#define B_MIME_STRING_LENGTH 251

// One row of an add-on's inputFormats or outputFormats table; a row of zero bytes ends it.
struct translation_format {
  uint32 type;
  uint32 group;
  float quality;
  float capability;
  char MIME[B_MIME_STRING_LENGTH];
  char name[B_MIME_STRING_LENGTH];
};

// What Identify answers about a stream. Note the order of name and MIME.
struct translator_info {
  uint32 type;
  translator_id translator;
  uint32 group;
  float quality;
  float capability;
  char name[B_MIME_STRING_LENGTH];
  char MIME[B_MIME_STRING_LENGTH];
};

static_assert(offsetof(translation_format, MIME) == 16);
static_assert(offsetof(translation_format, name) == 267);
static_assert(sizeof(translation_format) == 520, "518 bytes of fields and two of padding");
static_assert(offsetof(translator_info, name) == 20);
static_assert(offsetof(translator_info, MIME) == 271);
static_assert(sizeof(translator_info) == 524);

#endif
