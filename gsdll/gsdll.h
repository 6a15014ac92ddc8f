/* The Ghostscript DLL interface that the add-on calls: message numbers of the callback and
 * the entry points of the library "libgs.so".
 *
 * Every entry point answers 0 when it did its work and non-zero otherwise. After an error
 * while a document is fed, nothing more is fed: later execute_cont and execute_end calls do
 * nothing and answer that error; exit still ends the instance. A document that ends itself
 * (quit), or whose page the callback took as the last one wanted, has ended: later calls do
 * nothing and answer 0. The callback runs on the thread
 * that called the entry point. The device handle stays valid for the life of the library;
 * draw answers non-zero when the device has no pixels. */
#ifndef ORVENT_GSDLL_H
#define ORVENT_GSDLL_H

#include <stdint.h>

#include <Rect.h>

class BView;

enum {
  GSDLL_STDIN = 1,   /* get up to count bytes into str; answer how many */
  GSDLL_STDOUT = 2,  /* count bytes of interpreter output at str; answer count */
  GSDLL_DEVICE = 3,  /* str is a device handle; count 1 when it opened, 0 when it closes */
  GSDLL_SYNC = 4,    /* show the device */
  GSDLL_PAGE = 5,    /* a page is complete; answer non-zero when no later page is wanted */
  GSDLL_SIZE = 6,    /* device size: width in the low 16 bits of count, height in the high */
  GSDLL_POLL = 7,    /* the interpreter is busy; answer non-zero to stop it */
  /* Beyond the old interface: count is the number of pages the document holds, as a PDF
   * tells it before its page is run. Callbacks that do not know it answer 0. */
  GSDLL_DOCUMENT_PAGES = 16,
  /* Beyond it too: the document asked for a page of width (low 32 bits of count) by height
   * (high 32 bits) pixels, more than a picture may have, and the device refused it, keeping
   * its earlier page; the document goes on. Until a later GSDLL_SIZE, a page finished is
   * drawn on that earlier page and is not the document's. */
  GSDLL_PAGE_REFUSED = 17,
};

/* The adapter's own faults: the conversion cannot be trusted after any of them. They lie in
 * a range the interpreter never answers with, so no document can pass itself off as one (a
 * document that raises timeout or VMerror itself gets that error's code). */
enum {
  GSDLL_FAULT_BASE = -10000,
  GSDLL_TIMED_OUT = -10001,         /* the document ran past the time limit and was stopped */
  GSDLL_OUT_OF_MEMORY = -10002,     /* the memory limit refused the interpreter an allocation */
  GSDLL_FATAL = -10003,             /* the interpreter's process ended unexpectedly, or broke off */
  GSDLL_TEMPORARY_LIMIT = -10004,   /* the document wrote more temporary files than it may */
  GSDLL_PICTURE_LIMIT = -10005,     /* the last page wanted came while its page was refused */
  GSDLL_OUT_OF_ORDER = -10006,      /* a call out of order: no instance, or none begun */
  GSDLL_NO_RESOURCES = -10007,      /* the adapter could not have the memory or process it needs */
};

extern "C" {

typedef int (*GSDLL_CALLBACK)(int message, char* str, unsigned long count);

typedef int (*PFN_gsdll_revision)(const char** product, const char** copyright, long* revision,
                                  long* revisiondate);
typedef int (*PFN_gsdll_init)(GSDLL_CALLBACK callback, void* hwnd, int argc, char* argv[]);
typedef int (*PFN_gsdll_execute_begin)(void);
typedef int (*PFN_gsdll_execute_cont)(const char* str, int len);
/* Beyond the old interface: in place of a PDF document's bytes, after the first line, the
 * PDF in the file open at fd, read from its start (its offset is left alone, and the
 * descriptor stays the caller's); the interpreter reads the file itself, read-only. Answers
 * as execute_cont does, or GSDLL_OUT_OF_ORDER, with nothing changed, where the file is no
 * regular file that starts as a PDF, or where bytes of the document came before: the
 * caller may then feed the document as ever. */
typedef int (*PFN_gsdll_execute_file)(int fd);
/* Beyond it too: the layers of the interpreter's sandbox here (gsdll/sandbox_layers.h), as
 * the kernel gave them; 0 when told. */
typedef int (*PFN_gsdll_sandbox)(uint32_t* applied, uint32_t* refused);
typedef int (*PFN_gsdll_execute_end)(void);
typedef int (*PFN_gsdll_exit)(void);
typedef int (*PFN_gsdll_lock_device)(char* device, int flag);
typedef int (*PFN_gsdll_draw)(char* device, BView* view, BRect dest, BRect src);
}

#endif
