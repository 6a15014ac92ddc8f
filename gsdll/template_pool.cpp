#include "gsdll/template_pool.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "gsdll/limits.h"
#include "gsdll/private_dir.h"
#include "gsdll/protocol.h"
#include "gsdll/worker_mode.h"

namespace gsdll {

namespace {

constexpr char kTemplatesVariable[] = "ORVENT_GS_TEMPLATES";
// Five devices make five vectors; more would mean a host that keeps changing its arguments.
constexpr size_t kMostTemplates = 8;
// How long an ending template gets to end its copy and remove its files.
constexpr int64_t kTemplateEndLimitMs = 2000;

struct Template {
  std::string key;
  WorkerProcess process;
  PrivateDir dir;
  uint64_t lastUse = 0;
};

// The answer to a template's start or fork; one exchange at a time.
Message s_answer;

// What a template is started with besides its arguments, and keeps: the temporary directory
// its files go into and the limits its processes take. A host that changes one gets a
// template that has it.
constexpr const char* kKeyVariables[] = {"TMPDIR", kMemoryLimit.variable,
                                         kTemporaryLimit.variable, kPictureLimit.variable};

std::string key_of(char* const arguments[]) {
  std::string key;
  for (const char* variable : kKeyVariables) {
    const char* value = getenv(variable);
    key.append(value != nullptr ? value : "").push_back('\0');
  }
  for (int i = 0; arguments[i] != nullptr; i++) key.append(arguments[i]).push_back('\0');
  return key;
}

// Ends the template: at the end of its channel it ends its copy and removes its files. One
// that takes longer than a moment finishes that by itself.
void end_template(Template* ending) {
  if (ending->process.socket >= 0) close(ending->process.socket);
  ending->process.socket = -1;
  if (wait_for_worker(&ending->process, monotonic_ms() + kTemplateEndLimitMs)) {
    reap_worker(&ending->process);
    remove_private_dir(&ending->dir);
  }
  leave_worker(&ending->process);
}

// A template that is dropped while the host goes on is ended for good.
void drop_template(Template* dropped) {
  if (dropped->process.socket >= 0) close(dropped->process.socket);
  dropped->process.socket = -1;
  kill_worker(&dropped->process);
  remove_private_dir(&dropped->dir);
}

class Templates {
 public:
  ~Templates() {
    for (Template& one : fTemplates) end_template(&one);
  }

  Template* Find(const std::string& key) {
    for (Template& one : fTemplates)
      if (one.key == key) {
        one.lastUse = ++fUses;
        return &one;
      }
    return nullptr;
  }

  void Drop(Template* dropped) {
    drop_template(dropped);
    fTemplates.erase(fTemplates.begin() + (dropped - fTemplates.data()));
  }

  // A new template, once it has started; null with `code` the start's failure, or 0 when no
  // worker could be started at all.
  Template* Start(const std::string& key, char* const arguments[], int64_t deadline_ms,
                  int* code) {
    *code = 0;
    if (fTemplates.size() >= kMostTemplates) DropLeastUsed();
    Template fresh;
    fresh.key = key;
    if (!start_worker_in_new_dir(kTemplateMode, arguments, &fresh.dir, &fresh.process))
      return nullptr;
    const DoneReport* done = nullptr;
    if (receive_message(fresh.process.socket, &s_answer, deadline_ms) == 1)
      done = s_answer.As<DoneReport>();
    if (done == nullptr || done->code != 0) {
      *code = done != nullptr ? done->code : 0;
      drop_template(&fresh);
      return nullptr;
    }
    fresh.lastUse = ++fUses;
    fTemplates.push_back(std::move(fresh));
    return &fTemplates.back();
  }

 private:
  void DropLeastUsed() {
    Template* least = &fTemplates.front();
    for (Template& one : fTemplates)
      if (one.lastUse < least->lastUse) least = &one;
    Drop(least);
  }

  std::vector<Template> fTemplates;
  uint64_t fUses = 0;
};

Templates s_templates;

// Asks the template for a copy. False when the template is gone or cannot fork.
bool ask_for_copy(Template* source, int64_t deadline_ms, ForkedCopy* copy, bool* templateLost) {
  *templateLost = true;
  if (!send_message(source->process.socket, ForkCommand{})) return false;
  if (receive_message(source->process.socket, &s_answer, deadline_ms) != 1) return false;
  const ForkedReport* forked = s_answer.As<ForkedReport>();
  if (forked == nullptr) return false;
  *templateLost = false;
  if (forked->pid <= 0 || s_answer.fd < 0) {
    if (s_answer.fd >= 0) close(s_answer.fd);
    return false;
  }
  adopt_copy(forked->pid, s_answer.fd, &copy->process);
  snprintf(copy->workDir, sizeof(copy->workDir), "%s%s", source->dir.path, kWorkDirLeaf);
  return true;
}

}  // namespace

bool templates_wanted() {
  const char* wanted = getenv(kTemplatesVariable);
  return wanted == nullptr || strcmp(wanted, "0") != 0;
}

bool fork_copy(char* const interpreterArguments[], int64_t deadline_ms, ForkedCopy* copy) {
  copy->code = 0;
  if (!templates_wanted()) return false;
  std::string key = key_of(interpreterArguments);
  // A template that died since its last copy is replaced, once.
  for (int attempt = 0; attempt < 2; attempt++) {
    Template* source = s_templates.Find(key);
    if (source != nullptr && worker_ended(&source->process)) {
      s_templates.Drop(source);
      source = nullptr;
    }
    if (source == nullptr)
      source = s_templates.Start(key, interpreterArguments, deadline_ms, &copy->code);
    if (source == nullptr) return false;
    bool templateLost;
    if (ask_for_copy(source, deadline_ms, copy, &templateLost)) return true;
    if (!templateLost) return false;
    s_templates.Drop(source);
  }
  return false;
}

}  // namespace gsdll
