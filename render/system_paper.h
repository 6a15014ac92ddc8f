// The paper a document that sets no page of its own is drawn on: the system's, as libpaper
// tells it (PAPERSIZE, then PAPERCONF or /etc/papersize), which is what Debian's gs takes.
#ifndef ORVENT_RENDER_SYSTEM_PAPER_H
#define ORVENT_RENDER_SYSTEM_PAPER_H

#include <stddef.h>

constexpr size_t kPaperNameSize = 32;

// The paper's name as libpaper spells it where it knows it ("A4" is "a4"), else as it was
// given; "" where none is configured. The adapter takes only a name Ghostscript knows, and
// Letter for any other.
void system_paper_name(char name[kPaperNameSize]);

#endif
