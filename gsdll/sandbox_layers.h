// The layers of the interpreter worker's sandbox, as bits, with the names they are told by:
// the worker sets them up (gsdll/worker/confinement.h), the adapter reports them
// (gsdll_sandbox), the add-on passes them on (Orvent -i, the extension message of Identify),
// and a host prints them ("sandbox: namespaces, tmpfs, landlock, seccomp").
#ifndef ORVENT_GSDLL_SANDBOX_LAYERS_H
#define ORVENT_GSDLL_SANDBOX_LAYERS_H

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

namespace gsdll {

enum SandboxLayer : uint32_t {
  // User, mount and network namespaces: no network interface but a loopback that is down,
  // mount propagation private, the current uid and gid mapped to themselves.
  kNamespaces = 1u << 0,
  // A tmpfs as the interpreter's temporary directory, its size the temporary-file cap and its
  // inodes bounded: a deleted file held open still counts, and a write past the cap fails at
  // once with ENOSPC. It needs the namespaces (CAP_SYS_ADMIN in the user namespace).
  kPrivateTmpfs = 1u << 1,
  // The file system seen: the interpreter's resources, fonts and libraries read-only, the
  // temporary directory read-write, nothing else.
  kLandlock = 1u << 2,
  // The filter: no execve, no new processes, no ptrace, no sockets, no mount, no unshare...
  kSeccomp = 1u << 3,
};
constexpr uint32_t kAllLayers = kNamespaces | kPrivateTmpfs | kLandlock | kSeccomp;

struct LayerName {
  SandboxLayer layer;
  const char* name;
};

constexpr LayerName kLayerNames[] = {
    {kNamespaces, "namespaces"},
    {kPrivateTmpfs, "tmpfs"},
    {kLandlock, "landlock"},
    {kSeccomp, "seccomp"},
};

// "sandbox: namespaces, tmpfs, landlock, seccomp", or with what is missing said so:
// "sandbox: landlock, seccomp (no namespaces, no tmpfs)". Always terminated; cut off where
// `size` is short.
inline void describe_sandbox(uint32_t applied, uint32_t refused, char* text, size_t size) {
  if (size == 0) return;
  size_t used = (size_t)snprintf(text, size, "sandbox: ");
  auto append = [&](const char* more) {
    if (used + 1 < size) used += (size_t)snprintf(text + used, size - used, "%s", more);
  };
  bool first = true;
  for (const LayerName& entry : kLayerNames) {
    if ((applied & entry.layer) == 0) continue;
    append(first ? "" : ", ");
    append(entry.name);
    first = false;
  }
  if (first) append("none");
  bool firstMissing = true;
  for (const LayerName& entry : kLayerNames) {
    if ((refused & entry.layer) == 0) continue;
    append(firstMissing ? " (no " : ", no ");
    append(entry.name);
    firstMissing = false;
  }
  if (!firstMissing) append(")");
}

}  // namespace gsdll

#endif
