// The worker's sandbox, which does not rest on the interpreter's SAFER mode alone: layers
// set up with the kernel's unprivileged means, each one applied or refused by the kernel, so
// that a worker goes on without a layer its kernel lacks (a container without user
// namespaces, a kernel without Landlock) and can tell which.
//
// A `--single` worker:  enter_sandbox, mount_own_temp_space, lock_down, then the interpreter.
// A template:           enter_sandbox, filter_template, then the interpreter's start; it
//                       must stay able to fork copies that mount.
// A copy of a template: mount_own_temp_space, lock_down, right after the fork.
// Landlock forbids a process it confines to mount anything, so it comes last, in each copy:
// a template under Landlock could not give its copies a temporary space of their own.
#ifndef ORVENT_GSDLL_WORKER_CONFINEMENT_H
#define ORVENT_GSDLL_WORKER_CONFINEMENT_H

#include <stddef.h>
#include <stdint.h>

#include "gsdll/sandbox_layers.h"

namespace gsdll_worker {

// The layers, one bit each, as gsdll/sandbox_layers.h names them.
using gsdll::kAllLayers;
using gsdll::kLandlock;
using gsdll::kNamespaces;
using gsdll::kPrivateTmpfs;
using gsdll::kSeccomp;
using gsdll::SandboxLayer;
using SandboxLayers = uint32_t;

struct SandboxPlan {
  const char* tempDir = nullptr;  // absolute; the interpreter's TMPDIR, the only writable path
  uint64_t tempBytes = 0;         // the tmpfs's size=
  uint64_t tempInodes = 0;        // its nr_inodes=
  SandboxLayers refused = 0;      // layers not to set up at all, as a kernel without them
  int document = -1;              // a descriptor of the document that stays readable, or -1
};

// What is in force in this process; a fork inherits it with the layers themselves.
struct SandboxState {
  SandboxLayers applied = 0;
  SandboxLayers refused = 0;  // by the kernel, or by the plan
  int landlockAbi = 0;        // the kernel's Landlock ABI, 0 without Landlock
};

// No new privileges, and the namespaces. Must be called while the process has a single
// thread (unshare(CLONE_NEWUSER) requires it).
void enter_sandbox(const SandboxPlan& plan, SandboxState* state);

// A template's seccomp filter: what no worker needs is refused, but a copy may still
// unshare a mount namespace and mount its tmpfs, and fork is allowed.
void filter_template(const SandboxPlan& plan, SandboxState* state);

// A mount namespace of this process's own and a fresh tmpfs in it over plan.tempDir, which
// must exist: a copy's files are its own and go with it, and the path, which the template's
// SAFER permissions name, stays the same. Only after enter_sandbox applied the namespaces.
// The directory must stay in place while the process lives: removed by another process (a
// template clearing it for the next copy), the mount on it goes, and what is left at the
// path is a directory Landlock does not let the process write into. Clear it, do not
// remove it.
void mount_own_temp_space(const SandboxPlan& plan, SandboxState* state);

// The last step before a document: Landlock, the seccomp filter that refuses what a
// template's does and mount, unshare and new processes besides, and no capabilities left.
void lock_down(const SandboxPlan& plan, SandboxState* state);

// "sandbox: namespaces, tmpfs, landlock, seccomp", or with what is missing said so:
// "sandbox: landlock, seccomp (no namespaces, no tmpfs)". Layers not yet set up are not told.
// Always terminated; cut off where `size` is short.
void describe_sandbox(const SandboxState& state, char* text, size_t size);

// The layers a list names: "namespaces,landlock" (commas or spaces; "tmpfs", "seccomp",
// "all"). Unknown words are ignored.
SandboxLayers layers_named(const char* list);

}  // namespace gsdll_worker

#endif
