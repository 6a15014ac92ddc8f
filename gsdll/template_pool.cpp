#include "gsdll/template_pool.h"

#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <list>
#include <memory>
#include <string>

#include "gsdll/faults.h"
#include "gsdll/library_owned.h"
#include "gsdll/limits.h"
#include "gsdll/protocol.h"
#include "gsdll/waiting_copy.h"
#include "gsdll/worker_mode.h"

namespace gsdll {

struct Template {
  std::string key;
  Worker process;
  uint64_t lastUse = 0;
  bool lent = false;
  // The answers to its start and forks: one exchange at a time, by the thread it is lent to.
  std::unique_ptr<Message> answer = std::make_unique<Message>();
  // Its copy that stays at a page for the next one, if any; it goes first when the template
  // does, and when the template forks another copy, which takes its place.
  std::unique_ptr<WaitingCopy> waiting;
};

namespace {

constexpr char kTemplatesVariable[] = "ORVENT_GS_TEMPLATES";
// Five devices make five vectors; more would mean a host that keeps changing its arguments,
// or converts on many threads at once (each lent a template): as many as there are cores.
constexpr size_t kLeastTemplates = 8;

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

size_t most_templates() {
  long cores = sysconf(_SC_NPROCESSORS_ONLN);
  return cores > (long)kLeastTemplates ? (size_t)cores : kLeastTemplates;
}

class Templates {
 public:
  // A template for the key, lent to the caller: an idle one, or one started now. Null with
  // `code` the start's failure, or 0 when none could be started or none is free.
  Template* Lend(const std::string& key, char* const arguments[], int64_t deadline_ms,
                 int* code);
  void GiveBack(Template* lent, std::unique_ptr<WaitingCopy> waiting = nullptr);
  // The waiting copy that goes on to `request`, its template lent; null when none does.
  Template* LendWaiting(const std::string& key, const PageRequest& request,
                        std::unique_ptr<WaitingCopy>* waiting);
  // Ends every template: at the end of its channel it ends its copy and removes its files.
  void EndAll();

 private:
  Template* LendIdle(const std::string& key);
  void EndOverdueWaiting();
  bool MakeRoom();
  // A template of this process: a host's forked child has copies of the parent's channels,
  // which are not its to use.
  void ForgetForeign();

  pthread_mutex_t fLock = PTHREAD_MUTEX_INITIALIZER;
  std::list<Template> fTemplates;  // lent ones are pointed to, so they never move
  uint64_t fUses = 0;
  pid_t fOwner = getpid();
};

void Templates::ForgetForeign() {
  if (fOwner == getpid()) return;
  for (Template& one : fTemplates) {
    if (one.waiting) one.waiting->copy.End(EndHow::kLetGo);
    one.waiting.reset();
    one.process.End(EndHow::kLetGo);
  }
  fTemplates.clear();
  fOwner = getpid();
}

Template* Templates::LendIdle(const std::string& key) {
  for (auto one = fTemplates.begin(); one != fTemplates.end();) {
    if (one->lent || one->key != key) {
      ++one;
      continue;
    }
    // A template that died since its last copy is replaced.
    if (one->process.Ended()) {
      one = fTemplates.erase(one);
      continue;
    }
    one->lent = true;
    one->lastUse = ++fUses;
    // The copy it forks next takes the place of the one that waits.
    one->waiting.reset();
    return &*one;
  }
  return nullptr;
}

// A copy kept waiting longer than it may be is ended: its process, and what the host holds
// for it.
void Templates::EndOverdueWaiting() {
  int64_t now = os::monotonic_ms();
  for (Template& one : fTemplates)
    if (!one.lent && one.waiting && now >= one.waiting->until) one.waiting.reset();
}

Template* Templates::LendWaiting(const std::string& key, const PageRequest& request,
                                 std::unique_ptr<WaitingCopy>* waiting) {
  pthread_mutex_lock(&fLock);
  ForgetForeign();
  EndOverdueWaiting();
  Template* lent = nullptr;
  for (Template& one : fTemplates) {
    if (one.lent || one.key != key || !one.waiting || !goes_on_to(one.waiting.get(), request))
      continue;
    one.lent = true;
    one.lastUse = ++fUses;
    *waiting = std::move(one.waiting);
    lent = &one;
    break;
  }
  pthread_mutex_unlock(&fLock);
  return lent;
}

// Drops the least used idle template where there are as many as there may be; false when
// every one is lent.
bool Templates::MakeRoom() {
  if (fTemplates.size() < most_templates()) return true;
  auto least = fTemplates.end();
  for (auto one = fTemplates.begin(); one != fTemplates.end(); ++one)
    if (!one->lent && (least == fTemplates.end() || one->lastUse < least->lastUse)) least = one;
  if (least == fTemplates.end()) return false;
  fTemplates.erase(least);  // its worker is ended as it goes
  return true;
}

Template* Templates::Lend(const std::string& key, char* const arguments[],
                          int64_t deadline_ms, int* code) {
  *code = 0;
  pthread_mutex_lock(&fLock);
  ForgetForeign();
  EndOverdueWaiting();
  Template* lent = LendIdle(key);
  if (lent != nullptr || !MakeRoom()) {
    pthread_mutex_unlock(&fLock);
    return lent;
  }
  Template& fresh = fTemplates.emplace_back();
  fresh.key = key;
  fresh.lent = true;
  fresh.lastUse = ++fUses;
  pthread_mutex_unlock(&fLock);

  // Started without the lock: other threads lend and give back meanwhile.
  const DoneReport* done = nullptr;
  if (Worker::Start(kTemplateMode, arguments, &fresh.process) &&
      receive_message(fresh.process.Channel(), fresh.answer.get(), deadline_ms) ==
          Received::kMessage)
    done = fresh.answer->As<DoneReport>();
  bool started = done != nullptr && done->code == 0 && done->fault == Fault::kNone;
  if (!started && done != nullptr) *code = code_of(*done);
  if (started) return &fresh;
  pthread_mutex_lock(&fLock);
  for (auto one = fTemplates.begin(); one != fTemplates.end(); ++one)
    if (&*one == &fresh) {
      fTemplates.erase(one);
      break;
    }
  pthread_mutex_unlock(&fLock);
  return nullptr;
}

void Templates::GiveBack(Template* lent, std::unique_ptr<WaitingCopy> waiting) {
  pthread_mutex_lock(&fLock);
  lent->lent = false;
  // The one it replaces, if any, ends as it goes.
  lent->waiting = std::move(waiting);
  pthread_mutex_unlock(&fLock);
}

// A waiting copy is ended before its template, which would otherwise give it a moment to go
// by itself.
void Templates::EndAll() {
  pthread_mutex_lock(&fLock);
  ForgetForeign();
  for (Template& one : fTemplates) {
    one.waiting.reset();
    one.process.End(EndHow::kLetGo);
  }
  fTemplates.clear();
  pthread_mutex_unlock(&fLock);
}

LibraryOwned<Templates> s_templates;

Templates& templates() { return s_templates.Get(); }

// Asks the template for a copy. False when the template cannot fork; `templateLost` when it
// is gone.
bool ask_for_copy(Template* source, int64_t deadline_ms, Worker* copy, bool* templateLost) {
  *templateLost = true;
  Message& answer = *source->answer;
  if (!send_message(source->process.Channel(), ForkRequest{})) return false;
  if (receive_message(source->process.Channel(), &answer, deadline_ms) != Received::kMessage)
    return false;
  const ForkedReply* forked = answer.AsReplyTo<ForkRequest>();
  if (forked == nullptr) return false;
  *templateLost = false;
  if (forked->pid <= 0 || !answer.descriptor.Valid()) return false;
  *copy = Worker::Copy(forked->pid, std::move(answer.descriptor), source->process.WorkDir());
  return true;
}

}  // namespace

TemplateLease& TemplateLease::operator=(TemplateLease&& other) noexcept {
  if (this != &other) {
    GiveBack();
    fTemplate = other.fTemplate;
    other.fTemplate = nullptr;
  }
  return *this;
}

void TemplateLease::GiveBack() {
  if (fTemplate == nullptr) return;
  templates().GiveBack(fTemplate);
  fTemplate = nullptr;
}

void TemplateLease::GiveBackWaiting(std::unique_ptr<WaitingCopy> waiting) {
  if (fTemplate == nullptr) return;
  templates().GiveBack(fTemplate, std::move(waiting));
  fTemplate = nullptr;
}

bool take_waiting_copy(char* const interpreterArguments[], const PageRequest& request,
                       std::unique_ptr<WaitingCopy>* waiting, TemplateLease* lease) {
  if (!templates_wanted()) return false;
  Template* lent = templates().LendWaiting(key_of(interpreterArguments), request, waiting);
  if (lent == nullptr) return false;
  *lease = TemplateLease(lent);
  return true;
}

bool templates_wanted() {
  const char* wanted = getenv(kTemplatesVariable);
  return wanted == nullptr || strcmp(wanted, "0") != 0;
}

bool fork_copy(char* const interpreterArguments[], int64_t deadline_ms, ForkedCopy* result) {
  result->code = 0;
  if (!templates_wanted()) return false;
  std::string key = key_of(interpreterArguments);
  // A template that died since its last copy is replaced, once.
  for (int attempt = 0; attempt < 2; attempt++) {
    Template* source = templates().Lend(key, interpreterArguments, deadline_ms, &result->code);
    if (source == nullptr) return false;
    TemplateLease lease(source);
    bool templateLost;
    if (ask_for_copy(source, deadline_ms, &result->copy, &templateLost)) {
      result->lease = std::move(lease);
      return true;
    }
    if (!templateLost) return false;
    source->process.End(EndHow::kKill);
  }
  return false;
}

void end_templates() {
  templates().EndAll();
  s_templates.Destroy();
}

}  // namespace gsdll
