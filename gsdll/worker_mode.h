// How the adapter starts its worker, and where the worker keeps its files: what both sides
// of the channel must agree on.
#ifndef ORVENT_GSDLL_WORKER_MODE_H
#define ORVENT_GSDLL_WORKER_MODE_H

#include <stdint.h>

namespace gsdll {

// The descriptor of the channel the adapter hands a worker it starts.
constexpr int kWorkerChannel = 3;

// The worker's first argument: keep the started interpreter and fork it for each conversion,
// or serve one conversion itself.
constexpr char kTemplateMode[] = "--template";
constexpr char kSingleMode[] = "--single";
// Or only tell what of its sandbox the kernel gives, as a --single worker sets it up.
constexpr char kSandboxMode[] = "--sandbox";

// What a template's copies call themselves (as ps shows them): one forked ahead waits as a
// spare until it is handed out and runs documents as a copy; one kept waiting at a page for
// the next page of its document is a copy that waits until it is at work again.
constexpr char kSpareName[] = "orvent_gs_spare";
constexpr char kCopyName[] = "orvent_gs_copy";
constexpr char kWaitingName[] = "orvent_gs_wait";
// The template's fork that forks its copies once it has built the colour links the template's
// start leaves out; they are its children.
constexpr char kPrimedName[] = "orvent_gs_prime";

// The directory the adapter made for the worker, in the worker's environment. The
// interpreter's temporary directory (its TMPDIR, which it alone may read and write) is the
// work directory inside it, made afresh for each conversion.
constexpr char kWorkerDirVariable[] = "ORVENT_GS_WORKER_DIR";
constexpr char kWorkDirLeaf[] = "/work";
// The temporary directory of a worker in namespaces of its own: on a tmpfs over /tmp that only
// it sees (its copies each on a tmpfs of their own over this directory), so that nothing of
// the worker is on the host's disk, however the host ends. The directory the adapter made is
// removed once the worker's own is in place.
constexpr char kConfinedTempRoot[] = "/tmp";
constexpr char kConfinedWorkDir[] = "/tmp/orvent-work";

// A template's copy that delivered the page asked for stays stopped at that page, waiting for
// the next page of the same document: for at most kWaitingCopyMs, after which the adapter ends
// it; the copy ends itself once kWaitingCopyGraceMs more have passed without an answer.
constexpr int64_t kWaitingCopyMs = 30000;
constexpr int64_t kWaitingCopyGraceMs = 10000;

}  // namespace gsdll

#endif
