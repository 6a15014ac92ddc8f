// The templates of this process: workers that started the interpreter once, for an argument
// vector, and fork a copy of it for every conversion. Each serves one conversion at a time;
// where several threads convert at once, each is lent a template of its own, so that
// conversions run side by side without one document meeting another's files. A template
// lives until the library is unloaded (or the host ends); one that dies is replaced at the
// next conversion. Lending copies is safe from any thread.
#ifndef ORVENT_GSDLL_TEMPLATE_POOL_H
#define ORVENT_GSDLL_TEMPLATE_POOL_H

#include <stdint.h>

#include <memory>

#include "gsdll/device_options.h"
#include "gsdll/worker_process.h"

namespace gsdll {

struct Template;
struct WaitingCopy;

// A template lent to one conversion, given back when it goes.
class TemplateLease {
 public:
  TemplateLease() = default;
  explicit TemplateLease(Template* lent) : fTemplate(lent) {}
  ~TemplateLease() { GiveBack(); }
  TemplateLease(TemplateLease&& other) noexcept : fTemplate(other.fTemplate) {
    other.fTemplate = nullptr;
  }
  TemplateLease& operator=(TemplateLease&& other) noexcept;
  TemplateLease(const TemplateLease&) = delete;
  TemplateLease& operator=(const TemplateLease&) = delete;
  void GiveBack();
  // Lets go without giving the template back: the lease was another thread's, in the host
  // this process is a fork of.
  void Forget() { fTemplate = nullptr; }
  // Gives the template back with its copy kept waiting in it (waiting_copy.h), in place of
  // one kept before.
  void GiveBackWaiting(std::unique_ptr<WaitingCopy> waiting);

 private:
  Template* fTemplate = nullptr;
};

struct ForkedCopy {
  Worker copy;
  TemplateLease lease;
  int code = 0;  // the template's start failed with this code, when it is not 0
};

// A copy of a template for these arguments, started first if need be; `deadline_ms`
// (monotonic) bounds the template's start. False with `result->code` 0 when forking cannot
// work here, or no template is free (the caller then starts a --single worker); false with
// the code of the interpreter's start when the interpreter itself cannot start with these
// arguments.
bool fork_copy(char* const interpreterArguments[], int64_t deadline_ms, ForkedCopy* result);

// The copy kept waiting for these arguments that goes on to the page `request` asks for, with
// its template lent to the caller; false when there is none.
bool take_waiting_copy(char* const interpreterArguments[], const PageRequest& request,
                       std::unique_ptr<WaitingCopy>* waiting, TemplateLease* lease);

// Ends every template; run when the library goes.
void end_templates();

// Around a fork of the host (pthread_atfork): before it, each template whose copies run apart
// is given a channel for the child; after it, the parent lets go of the child's ends, and the
// child keeps those templates, served through its own channels, and lets go of the others,
// which remain its parent's. So the workers a host forks pay no interpreter start of their
// own.
void templates_before_fork();
void templates_after_fork_in_parent();
void templates_after_fork_in_child();

// Whether conversions may use templates: not when ORVENT_GS_TEMPLATES is "0".
bool templates_wanted();

}  // namespace gsdll

#endif
