// The worker's seccomp filters, built with libseccomp. Everything not named is allowed (the
// interpreter, glibc and the sanitizers need a wide and changing set of calls); what is named
// fails with an errno, never kills, so that a document meets an error the interpreter
// reports. Filters stack: a template installs the first, which still lets its copies mount
// their own tmpfs; every process that runs documents installs the second, on top of its
// template's in a copy, alone in a `--single` worker.
#include <errno.h>
#include <sched.h>
#include <seccomp.h>
#include <sys/mount.h>

#include "gsdll/worker/confinement_layers.h"

namespace gsdll_worker::layers {

namespace {

struct Refusal {
  const char* call;
  int error;
};

// What no worker needs, named as libseccomp names them (a name this libseccomp does not
// know is passed over). Any socket() is refused, AF_UNIX too, since a named AF_UNIX socket
// (the X server's, the bus's) is reachable from any network namespace; the channels to the
// adapter and between template and copy come from socketpair, which stays.
constexpr Refusal kAlwaysRefused[] = {
    {"execve", EACCES}, {"execveat", EACCES}, {"socket", EACCES},
    {"ptrace", EPERM}, {"process_vm_readv", EPERM}, {"process_vm_writev", EPERM},
    {"kcmp", EPERM}, {"pidfd_getfd", EPERM},
    {"keyctl", EPERM}, {"add_key", EPERM}, {"request_key", EPERM},
    {"bpf", EPERM}, {"perf_event_open", EPERM}, {"userfaultfd", EPERM},
    // io_uring's operations would pass by this filter.
    {"io_uring_setup", EPERM}, {"io_uring_enter", EPERM}, {"io_uring_register", EPERM},
    {"setns", EPERM}, {"pivot_root", EPERM}, {"chroot", EPERM}, {"umount2", EPERM},
    {"fsopen", EPERM}, {"fsconfig", EPERM}, {"fsmount", EPERM}, {"fspick", EPERM},
    {"move_mount", EPERM}, {"open_tree", EPERM}, {"mount_setattr", EPERM},
    {"open_by_handle_at", EPERM}, {"name_to_handle_at", EPERM},
    {"fanotify_init", EPERM}, {"kexec_load", EPERM}, {"kexec_file_load", EPERM},
    {"init_module", EPERM}, {"finit_module", EPERM}, {"delete_module", EPERM},
    {"iopl", EPERM}, {"ioperm", EPERM}, {"swapon", EPERM}, {"swapoff", EPERM},
    {"reboot", EPERM}, {"acct", EPERM}, {"quotactl", EPERM}, {"quotactl_fd", EPERM},
    {"syslog", EPERM}, {"vhangup", EPERM}, {"uselib", EPERM}, {"lookup_dcookie", EPERM},
};

// Refused once documents may run: the copy has mounted its tmpfs, and neither it nor a
// `--single` worker starts any process.
constexpr Refusal kRefusedToDocuments[] = {
    {"mount", EPERM}, {"unshare", EPERM}, {"fork", EPERM}, {"vfork", EPERM},
};

// No namespace is made by clone, in a template either; clone3's flags lie in memory a filter
// cannot read, so it is refused as unknown, and glibc then falls back to clone.
constexpr unsigned long kNamespaceCloneFlags[] = {
    CLONE_NEWUSER, CLONE_NEWNS, CLONE_NEWNET, CLONE_NEWPID,
    CLONE_NEWIPC, CLONE_NEWUTS, CLONE_NEWCGROUP, 0x80 /* CLONE_NEWTIME */,
};

class Filter {
 public:
  Filter() : fContext(seccomp_init(SCMP_ACT_ALLOW)) { fSound = fContext != nullptr; }
  ~Filter() {
    if (fContext != nullptr) seccomp_release(fContext);
  }
  Filter(const Filter&) = delete;
  Filter& operator=(const Filter&) = delete;

  template <size_t N>
  void Refuse(const Refusal (&refusals)[N]) {
    for (const Refusal& refusal : refusals) Refuse(refusal.call, refusal.error);
  }

  template <typename... Conditions>
  void Refuse(const char* call, int error, Conditions... conditions) {
    if (!fSound) return;
    int number = seccomp_syscall_resolve_name(call);
    if (number == __NR_SCMP_ERROR) return;
    unsigned count = sizeof...(conditions);
    fSound = seccomp_rule_add(fContext, SCMP_ACT_ERRNO(error), number, count, conditions...) == 0;
  }

  // Also sets no_new_privs, which an unprivileged process needs for a filter.
  bool Load() { return fSound && seccomp_load(fContext) == 0; }

 private:
  scmp_filter_ctx fContext;
  bool fSound;
};

}  // namespace

bool install_template_filter() {
  Filter filter;
  filter.Refuse(kAlwaysRefused);
  for (unsigned long flag : kNamespaceCloneFlags)
    filter.Refuse("clone", EPERM, SCMP_A0_64(SCMP_CMP_MASKED_EQ, flag, flag));
  filter.Refuse("clone3", ENOSYS);
  // What a copy does to get its own temporary space, and nothing else of the kind.
  filter.Refuse("unshare", EPERM, SCMP_A0_32(SCMP_CMP_NE, CLONE_NEWNS));
  filter.Refuse("mount", EPERM, SCMP_A3_64(SCMP_CMP_NE, kTmpfsMountFlags));
  return filter.Load();
}

bool install_document_filter(bool overTemplateFilter) {
  Filter filter;
  if (!overTemplateFilter) filter.Refuse(kAlwaysRefused);
  filter.Refuse(kRefusedToDocuments);
  // Threads stay (CLONE_THREAD); a new process does not, nor a namespace with it.
  filter.Refuse("clone", EPERM, SCMP_A0_64(SCMP_CMP_MASKED_EQ, CLONE_THREAD, 0));
  filter.Refuse("clone3", ENOSYS);
  return filter.Load();
}

}  // namespace gsdll_worker::layers
