// How a worker confines itself (confinement.h) with what its limits give: the tmpfs's size
// is the temporary-file cap. A template or a --single worker enters its namespaces before its
// interpreter starts, and takes a temporary space of its own on a tmpfs (kConfinedWorkDir); a
// template's copy takes a fresh one right after its fork, as a spare. Each gives up its rights
// (Landlock, the document filter, its capabilities) before anything of a document reaches it.
#ifndef ORVENT_GSDLL_WORKER_WORKER_SANDBOX_H
#define ORVENT_GSDLL_WORKER_WORKER_SANDBOX_H

#include <stddef.h>
#include <stdint.h>

#include "gsdll/protocol.h"
#include "gsdll/worker/confinement.h"

namespace gsdll_worker {

// Files a document may have in its temporary directory at once: the interpreter makes a
// few; a bound keeps one from taking the kernel's memory by making empty files.
constexpr uint64_t kTemporaryInodes = 1024;

// Read by the test builds of the worker only: layers to leave out, as a kernel that refuses
// them would ("namespaces,landlock"; see layers_named). A normal worker takes nothing of
// the kind from its environment, which the adapter passes on from the host.
constexpr char kRefuseVariable[] = "ORVENT_SANDBOX_REFUSE";

// The plan of every worker over its temporary directory: its cap, its inodes, and (in the
// test builds) the layers a test refuses.
SandboxPlan worker_sandbox_plan(const char* tempDir);

// A template's or a --single worker's start, while it has one thread. `baseDir` and `workDir`
// are the directories the adapter made; `workDir` becomes kConfinedWorkDir where the
// worker's own tmpfs is in place, and TMPDIR with it. True where that is so.
bool confine_start(bool asTemplate, char* baseDir, char* workDir, size_t size);
// A template's copy, right after its fork; false where its template's copies were to have
// temporary spaces apart and this one could not have its own.
bool confine_copy();
// Before the first command that brings anything of a document; `document`, a PDF's
// descriptor or -1, stays readable. Nothing once done.
void give_up_rights(int document);
bool rights_given_up();

// Whether the worker's temporary directory is a tmpfs of its own, whose size is the cap.
bool own_temporary_space();
// Whether each copy of this template gets a temporary space of its own, so that copies may
// run at once.
bool copies_apart();

// What is in force, as the adapter is told it.
gsdll::SandboxReport sandbox_report();

}  // namespace gsdll_worker

#endif
