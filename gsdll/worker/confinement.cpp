#include "gsdll/worker/confinement.h"

#include <stdio.h>
#include <string.h>
#include <sys/prctl.h>

#include "gsdll/worker/confinement_layers.h"

namespace gsdll_worker {

namespace {

using gsdll::kLayerNames;
using gsdll::LayerName;

constexpr char kAllName[] = "all";
constexpr char kListSeparators[] = ", \t";

bool wanted(const SandboxPlan& plan, SandboxLayer layer) { return (plan.refused & layer) == 0; }

void record(SandboxState* state, SandboxLayer layer, bool applied) {
  if (applied) {
    state->applied |= layer;
    state->refused &= ~layer;
  } else {
    state->applied &= ~layer;
    state->refused |= layer;
  }
}

}  // namespace

void enter_sandbox(const SandboxPlan& plan, SandboxState* state) {
  // Set before anything else, and whatever else is refused: no set-uid program, file
  // capability or LSM transition gives a worker more than it has.
  prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0);
  record(state, kNamespaces, wanted(plan, kNamespaces) && layers::enter_namespaces());
}

void filter_template(const SandboxPlan& plan, SandboxState* state) {
  record(state, kSeccomp, wanted(plan, kSeccomp) && layers::install_template_filter());
}

void mount_own_temp_space(const SandboxPlan& plan, SandboxState* state) {
  bool possible = wanted(plan, kPrivateTmpfs) && (state->applied & kNamespaces) != 0 &&
                  plan.tempDir != nullptr && plan.tempBytes > 0 && plan.tempInodes > 0;
  record(state, kPrivateTmpfs,
         possible && layers::mount_private_tmpfs(plan.tempDir, plan.tempBytes, plan.tempInodes));
}

void lock_down(const SandboxPlan& plan, SandboxState* state) {
  state->landlockAbi = layers::landlock_abi();
  bool landlocked = wanted(plan, kLandlock) && state->landlockAbi > 0 && plan.tempDir != nullptr &&
                    layers::restrict_file_system(plan.tempDir, plan.document, state->landlockAbi);
  record(state, kLandlock, landlocked);
  // A template whose filter the kernel refused has none for its copies either.
  bool overTemplateFilter = (state->applied & kSeccomp) != 0;
  bool filtered = wanted(plan, kSeccomp) && (state->refused & kSeccomp) == 0 &&
                  layers::install_document_filter(overTemplateFilter);
  record(state, kSeccomp, filtered);
  // In a user namespace of its own the worker held every capability in it, and a root
  // worker without one holds root's; it needs none from here on.
  layers::drop_capabilities();
}

void describe_sandbox(const SandboxState& state, char* text, size_t size) {
  gsdll::describe_sandbox(state.applied, state.refused, text, size);
}

SandboxLayers layers_named(const char* list) {
  SandboxLayers layers = 0;
  if (list == nullptr) return layers;
  for (const char* word = list; *word != '\0';) {
    size_t length = strcspn(word, kListSeparators);
    if (length == strlen(kAllName) && strncmp(word, kAllName, length) == 0) layers |= kAllLayers;
    for (const LayerName& entry : kLayerNames)
      if (length == strlen(entry.name) && strncmp(word, entry.name, length) == 0)
        layers |= entry.layer;
    word += length;
    word += strspn(word, kListSeparators);
  }
  return layers;
}

}  // namespace gsdll_worker
