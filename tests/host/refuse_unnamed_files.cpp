// refuse_unnamed_files PROGRAM ARGUMENTS...: runs PROGRAM as on a file system that cannot make
// unnamed files. A seccomp filter answers every open and openat with O_TMPFILE EOPNOTSUPP, as
// the kernel does where the file system lacks it; everything else goes through. The filter
// stays with PROGRAM and whatever it starts.
#include <errno.h>
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <stddef.h>
#include <stdio.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#if __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "the filter reads the flags as the low word of a system call argument"
#endif
#if defined(__x86_64__)
constexpr unsigned kArchitecture = AUDIT_ARCH_X86_64;
constexpr unsigned kOpen = __NR_open;
#elif defined(__aarch64__)
constexpr unsigned kArchitecture = AUDIT_ARCH_AARCH64;
constexpr unsigned kOpen = __NR_openat;  // there is no open: openat twice
#else
#error "no seccomp architecture for this machine"
#endif

namespace {

constexpr unsigned kFlagsOfOpen = offsetof(struct seccomp_data, args[1]);
constexpr unsigned kFlagsOfOpenat = offsetof(struct seccomp_data, args[2]);

// Loads the flags argument of open or openat, then refuses where all of O_TMPFILE's bits are
// set (O_TMPFILE holds O_DIRECTORY, which is also opened alone).
struct sock_filter kFilter[] = {
    BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, arch)),
    BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArchitecture, 1, 0),
    BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
    BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_openat, 0, 2),
    BPF_STMT(BPF_LD | BPF_W | BPF_ABS, kFlagsOfOpenat),
    BPF_JUMP(BPF_JMP | BPF_JA, 2, 0, 0),
    BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kOpen, 0, 3),
    BPF_STMT(BPF_LD | BPF_W | BPF_ABS, kFlagsOfOpen),
    BPF_STMT(BPF_ALU | BPF_AND | BPF_K, O_TMPFILE),
    BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, O_TMPFILE, 1, 0),
    BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EOPNOTSUPP),
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: %s PROGRAM ARGUMENTS...\n", argv[0]);
    return 2;
  }
  struct sock_fprog program = {sizeof(kFilter) / sizeof(kFilter[0]), kFilter};
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
      syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &program) != 0) {
    perror("refuse_unnamed_files: seccomp");
    return 2;
  }
  execv(argv[1], argv + 1);
  perror("refuse_unnamed_files: execv");
  return 127;
}
