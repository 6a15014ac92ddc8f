// The layers of the worker's sandbox, each on its own; confinement.cpp puts them in order and
// keeps the record of what holds. Each returns whether the kernel did as asked.
#ifndef ORVENT_GSDLL_WORKER_CONFINEMENT_LAYERS_H
#define ORVENT_GSDLL_WORKER_CONFINEMENT_LAYERS_H

#include <stdint.h>

namespace gsdll_worker::layers {

// unshare(CLONE_NEWUSER | CLONE_NEWNS | CLONE_NEWNET), the uid and gid mapped to themselves
// with setgroups denied, and every mount made private.
bool enter_namespaces();

// unshare(CLONE_NEWNS) and a tmpfs over `path`; the mount flags are kTmpfsMountFlags, which
// the template's seccomp filter lets through.
bool mount_private_tmpfs(const char* path, uint64_t bytes, uint64_t inodes);
extern const unsigned long kTmpfsMountFlags;

// The kernel's Landlock ABI, 0 without Landlock.
int landlock_abi();
// The allowed paths read-only, `tempDir` read-write, the file open at `document` (unless -1)
// readable, the rest of the file system refused.
bool restrict_file_system(const char* tempDir, int document, int abi);

// A template's filter, and the one of every process that runs documents, which refuses what
// the first does and more; over a template's filter, in a copy, it need only add the more.
bool install_template_filter();
bool install_document_filter(bool overTemplateFilter);

// Every capability given up (a worker in its user namespace holds them all until then).
bool drop_capabilities();

}  // namespace gsdll_worker::layers

#endif
