// Processes the sandbox tests confine: a sandbox is for good, so each is a forked child.
#ifndef ORVENT_TESTS_SANDBOX_CHILD_PROCESS_H
#define ORVENT_TESTS_SANDBOX_CHILD_PROCESS_H

#include <sys/types.h>

#include <functional>
#include <string>

namespace sandbox_test {

// Runs `body` in a forked child and returns the text it returned, or a line saying how the
// child ended when it did not return one (it was killed, or took longer than the limit). The
// child ends with _exit: no exit handlers, no leak check (LeakSanitizer's needs ptrace).
std::string in_child(const std::function<std::string()>& body, int limitMs = 120000);

// Standard error to /dev/null, before a confined child's sandbox line would go there.
void quiet_standard_error();

// The ordinary user the tests also run as when they run as root.
constexpr uid_t kOrdinaryUser = 65534;
constexpr gid_t kOrdinaryGroup = 65534;

// Gives up root for that user for good, no supplementary groups. The process stays
// dumpable, as a program an ordinary user starts is (its /proc files stay its own).
bool become_ordinary_user();

// Whether the kernel lets a process make the sandbox's namespaces, asked in a child so that
// the asking changes nothing here; the tests' own view, not the module's.
bool kernel_has_user_namespaces();

}  // namespace sandbox_test

#endif
