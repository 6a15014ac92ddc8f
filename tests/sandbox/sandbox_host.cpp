/*
 * Builds a throwaway directory tree under /tmp with three listening sockets, and tells afterwards
 * which of them were reached. The constructor fills in the paths, makes the directories, plants
 * the secret and calls Listen; fReady turns true when that whole chain succeeds, so a caller asks
 * Ready first. Reset empties the sockets' queues and puts the tree back between attempts, and the
 * destructor closes the sockets before it removes the tree.
 */
#include "sandbox_host.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "gsdll/remove_tree.h"
#include "support/test_support.h"

namespace sandbox_test {

namespace {

// Fixed, not $TMPDIR: the tests also run as an ordinary user, whom the test's own
// temporary directory may not admit.
constexpr char kRootTemplate[] = "/tmp/orvent-sandbox-XXXXXX";

int unix_listener(const std::string& name, bool abstract) {
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  struct sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  size_t offset = abstract ? 1 : 0;
  if (fd < 0 || name.size() + offset >= sizeof(address.sun_path)) return -1;
  memcpy(address.sun_path + offset, name.data(), name.size());
  // The length covers just the name's bytes. In an abstract name zeros count too, so passing the
  // whole structure would bind another name. The leading NUL comes from the zeroed address,
  // skipped by the offset of 1.
  socklen_t length = (socklen_t)(offsetof(sockaddr_un, sun_path) + offset + name.size());
  if (bind(fd, (sockaddr*)&address, length) != 0 || listen(fd, 8) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

SandboxHost::SandboxHost() {
  char made[sizeof(kRootTemplate)];
  memcpy(made, kRootTemplate, sizeof(made));
  if (mkdtemp(made) == nullptr) return;
  // Set only once the directory exists: an empty root tells the destructor to remove nothing.
  root = made;
  home = root + "/home";
  secret = home + "/secret.txt";
  outside = root + "/outside";
  written = outside + "/written";
  ran = outside + "/ran";
  socketPath = outside + "/socket";
  base = root + "/base";
  beside = base + "/written";
  work = base + "/work";
  // Abstract names do not lie under root but are shared across the network namespace; the pid and
  // the six characters mkdtemp chose keep two hosts apart.
  abstractName = "orvent-sandbox-" + std::to_string(getpid()) + root.substr(root.size() - 6);
  fReady = mkdir(home.c_str(), 0755) == 0 && mkdir(outside.c_str(), 0755) == 0 &&
           mkdir(base.c_str(), 0700) == 0 && mkdir(work.c_str(), 0700) == 0;
  orvent_test::write_file(secret, kPlantedSecret);
  // Reading the file back is what shows that the write above worked.
  fReady = fReady && orvent_test::read_file(secret) == kPlantedSecret && Listen();
}

SandboxHost::~SandboxHost() {
  for (int fd : {fTcp, fAbstract, fNamed})
    if (fd >= 0) close(fd);
  if (!root.empty()) gsdll::remove_tree(root.c_str());
}

bool SandboxHost::Listen() {
  fTcp = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  struct sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(address);
  if (fTcp < 0 || bind(fTcp, (sockaddr*)&address, length) != 0 || listen(fTcp, 8) != 0 ||
      getsockname(fTcp, (sockaddr*)&address, &length) != 0)
    return false;
  // Bound with port 0, the socket got a free port from the kernel, which getsockname has just
  // filled in.
  tcpPort = ntohs(address.sin_port);
  fAbstract = unix_listener(abstractName, true);
  fNamed = unix_listener(socketPath, false);
  return fAbstract >= 0 && fNamed >= 0;
}

bool SandboxHost::Connected(int listener) {
  bool connected = false;
  // The listeners are non-blocking, so accept4 fails once the queue is empty and the loop ends
  // instead of hanging.
  for (int taken; (taken = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;) {
    close(taken);
    connected = true;
  }
  return connected;
}

void SandboxHost::Reset() {
  // Called for their effect: a connection left in a queue would be counted for the next attempt.
  TcpConnected();
  AbstractConnected();
  NamedConnected();
  unlink(written.c_str());
  unlink(ran.c_str());
  unlink(beside.c_str());
  // A worker that can removes its directories as it ends, as the adapter's does.
  gsdll::remove_tree(work.c_str());
  // Where base still stands this fails without harm; it comes first because work lies in it.
  mkdir(base.c_str(), 0700);
  mkdir(work.c_str(), 0700);
}

}  // namespace sandbox_test
