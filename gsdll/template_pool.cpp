#include "gsdll/template_pool.h"

#include <pthread.h>
#include <sys/socket.h>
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
  int lent = 0;  // the conversions it is lent to
  // Its copies each have a temporary space of their own: it may be lent to many conversions
  // at once, whose copies run side by side. Otherwise to one at a time.
  bool copiesApart = false;
  bool starting = false;  // its start is under way, in the thread that asked first
  // Its channel's exchanges (a fork, a share), one at a time; the answer to the last.
  pthread_mutex_t exchange = PTHREAD_MUTEX_INITIALIZER;
  std::unique_ptr<Message> answer = std::make_unique<Message>();
  // Its copy that stays at a page for the next one, if any; it goes first when the template
  // does, and, where copies share its work directory, when it forks another copy, which
  // takes its place.
  std::unique_ptr<WaitingCopy> waiting;
  // A forked child's end of the channel the template was given for it, while a fork of the
  // host is under way.
  os::UniqueFd forChild;

  bool Free() const { return lent == 0 || copiesApart; }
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

// The answer to a template's start: what of its sandbox holds, then how the start ended.
bool await_start(Worker* process, Message* answer, int64_t deadline_ms, DoneReport* done) {
  for (;;) {
    if (receive_message(process->Channel(), answer, deadline_ms) != Received::kMessage)
      return false;
    enum class Next { kMore, kDone, kBroken };
    Next next = dispatch(answer[0],
                         Handle{
                             [&](const SandboxReport& sandbox, Message&) {
                               process->SetSandbox(sandbox);
                               return Next::kMore;
                             },
                             [&](const DoneReport& report, Message&) {
                               *done = report;
                               return Next::kDone;
                             },
                         },
                         Next::kBroken);
    if (next != Next::kMore) return next == Next::kDone;
  }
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
  void BeforeFork();
  void AfterForkInParent();
  void AfterForkInChild();

 private:
  Template* LendIdle(const std::string& key);
  void EndOverdueWaiting();
  bool MakeRoom();
  // A template of this process: a host's forked child has copies of the parent's channels,
  // which are not its to use.
  void ForgetForeign();

  bool Starting(const std::string& key) const;

  pthread_mutex_t fLock = PTHREAD_MUTEX_INITIALIZER;
  // Told when a start ends: threads that asked meanwhile may share the template it made.
  pthread_cond_t fStarted = PTHREAD_COND_INITIALIZER;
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
    if (!one->Free() || one->key != key) {
      ++one;
      continue;
    }
    // A template that died since its last copy is replaced.
    if (one->lent == 0 && one->process.Ended()) {
      one = fTemplates.erase(one);
      continue;
    }
    one->lent++;
    one->lastUse = ++fUses;
    // The copy it forks next takes the place of the one that waits, where they share the
    // work directory.
    if (!one->copiesApart) one->waiting.reset();
    return &*one;
  }
  return nullptr;
}

// A copy kept waiting longer than it may be is ended: its process, and what the host holds
// for it.
void Templates::EndOverdueWaiting() {
  int64_t now = os::monotonic_ms();
  for (Template& one : fTemplates)
    if (one.Free() && one.waiting && now >= one.waiting->until) one.waiting.reset();
}

Template* Templates::LendWaiting(const std::string& key, const PageRequest& request,
                                 std::unique_ptr<WaitingCopy>* waiting) {
  pthread_mutex_lock(&fLock);
  ForgetForeign();
  EndOverdueWaiting();
  Template* lent = nullptr;
  for (Template& one : fTemplates) {
    if (!one.Free() || one.key != key || !one.waiting || !goes_on_to(one.waiting.get(), request))
      continue;
    one.lent++;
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
    if (one->lent == 0 && (least == fTemplates.end() || one->lastUse < least->lastUse))
      least = one;
  if (least == fTemplates.end()) return false;
  fTemplates.erase(least);  // its worker is ended as it goes
  return true;
}

bool Templates::Starting(const std::string& key) const {
  for (const Template& one : fTemplates)
    if (one.starting && one.key == key) return true;
  return false;
}

Template* Templates::Lend(const std::string& key, char* const arguments[],
                          int64_t deadline_ms, int* code) {
  *code = 0;
  pthread_mutex_lock(&fLock);
  ForgetForeign();
  EndOverdueWaiting();
  Template* lent = LendIdle(key);
  // A template for the key that is starting may serve this conversion too, once started.
  while (lent == nullptr && Starting(key)) {
    pthread_cond_wait(&fStarted, &fLock);
    lent = LendIdle(key);
  }
  if (lent != nullptr || !MakeRoom()) {
    pthread_mutex_unlock(&fLock);
    return lent;
  }
  Template& fresh = fTemplates.emplace_back();
  fresh.key = key;
  fresh.lent = 1;
  fresh.starting = true;
  fresh.lastUse = ++fUses;
  pthread_mutex_unlock(&fLock);

  // Started without the lock: other threads lend and give back meanwhile.
  DoneReport done{};
  bool answered = Worker::Start(kTemplateMode, arguments, &fresh.process) &&
                  await_start(&fresh.process, fresh.answer.get(), deadline_ms, &done);
  bool started = answered && done.code == 0 && done.fault == Fault::kNone;
  if (!started && answered) *code = code_of(done);
  pthread_mutex_lock(&fLock);
  fresh.starting = false;
  if (started) {
    fresh.copiesApart = fresh.process.Sandbox().copiesApart != 0;
  } else {
    for (auto one = fTemplates.begin(); one != fTemplates.end(); ++one)
      if (&*one == &fresh) {
        fTemplates.erase(one);
        break;
      }
  }
  pthread_cond_broadcast(&fStarted);
  pthread_mutex_unlock(&fLock);
  return started ? &fresh : nullptr;
}

void Templates::GiveBack(Template* lent, std::unique_ptr<WaitingCopy> waiting) {
  pthread_mutex_lock(&fLock);
  lent->lent--;
  // The one it replaces, if any, ends as it goes.
  if (waiting) lent->waiting = std::move(waiting);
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

// The lock is held from before a fork to after it.
void Templates::BeforeFork() {
  pthread_mutex_lock(&fLock);
  if (fOwner != getpid()) return;
  for (Template& one : fTemplates) {
    if (!one.copiesApart || one.process.Channel() < 0) continue;
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) continue;
    os::UniqueFd ours(ends[0]), theirs(ends[1]);
    pthread_mutex_lock(&one.exchange);
    bool shared = send_message_with(one.process.Channel(), ShareNotice{}, theirs.Get());
    pthread_mutex_unlock(&one.exchange);
    if (shared) one.forChild = std::move(ours);
  }
}

void Templates::AfterForkInParent() {
  for (Template& one : fTemplates) one.forChild.Reset();
  pthread_mutex_unlock(&fLock);
}

// Nothing of the parent's is ended here: its templates, its waiting copies and their
// processes are its to end.
void Templates::AfterForkInChild() {
  for (auto one = fTemplates.begin(); one != fTemplates.end();) {
    if (one->waiting) one->waiting->copy.Forget();
    one->waiting.reset();
    // Another thread of the parent may have held it: it is this process's alone now.
    pthread_mutex_init(&one->exchange, nullptr);
    one->lent = 0;
    // One that a thread of the parent was starting is the parent's.
    if (!one->starting && one->forChild.Valid()) {
      one->process.ShareAsChild(std::move(one->forChild));
      ++one;
    } else {
      one->process.Forget();
      one = fTemplates.erase(one);
    }
  }
  fOwner = getpid();
  pthread_cond_init(&fStarted, nullptr);
  pthread_mutex_unlock(&fLock);
}

LibraryOwned<Templates> s_templates;

Templates& templates() { return s_templates.Get(); }

// Asks the template for a copy. False when the template cannot fork; `templateLost` when it
// is gone.
bool ask_for_copy(Template* source, int64_t deadline_ms, Worker* copy, bool* templateLost) {
  pthread_mutex_lock(&source->exchange);
  ForkedReply forked{};
  Forked result =
      ask_for_fork(source->process.Channel(), source->answer.get(), deadline_ms, &forked);
  *templateLost = result == Forked::kLost;
  bool made = result == Forked::kCopy;
  if (made)
    *copy = Worker::Copy(forked.pid, std::move(source->answer->descriptor),
                         source->process.WorkDir());
  // One that is gone is ended here, where no other thread uses its channel.
  if (*templateLost) source->process.End(EndHow::kKill);
  pthread_mutex_unlock(&source->exchange);
  return made;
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
  }
  return false;
}

void templates_before_fork() {
  if (Templates* pool = s_templates.LockForFork()) pool->BeforeFork();
}

void templates_after_fork_in_parent() {
  if (Templates* pool = s_templates.HeldForFork()) pool->AfterForkInParent();
  s_templates.UnlockAfterFork();
}

void templates_after_fork_in_child() {
  if (Templates* pool = s_templates.HeldForFork()) pool->AfterForkInChild();
  s_templates.UnlockAfterFork();
}

void end_templates() {
  templates().EndAll();
  s_templates.Destroy();
}

}  // namespace gsdll
