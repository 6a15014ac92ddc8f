// The host a sandboxed worker runs beside, as the tests build it: a home with a file planted
// in it, a directory of its own elsewhere, the worker's directory, and a listener on each kind
// of socket a worker might reach (TCP on the loopback, an abstract and a named AF_UNIX one).
// Made in the process that stands for the host, as the user the test runs as.
#ifndef ORVENT_TESTS_SANDBOX_SANDBOX_HOST_H
#define ORVENT_TESTS_SANDBOX_SANDBOX_HOST_H

#include <string>

namespace sandbox_test {

constexpr char kPlantedSecret[] = "orvent-planted-secret";

class SandboxHost {
 public:
  SandboxHost();
  ~SandboxHost();
  SandboxHost(const SandboxHost&) = delete;
  SandboxHost& operator=(const SandboxHost&) = delete;

  // False when something of it could not be made.
  bool Ready() const { return fReady; }

  std::string root;       // holds all of it, removed with it
  std::string secret;     // home/secret.txt, holding kPlantedSecret
  std::string home;
  std::string outside;    // the host's own directory, not the worker's
  std::string written;    // outside/written: what a write outside makes
  std::string ran;        // outside/ran: what a program run makes
  std::string base;       // the worker's directory, as the adapter makes it
  std::string beside;     // base/written: a write beside the temporary directory
  std::string work;       // base/work: the worker's temporary directory
  std::string socketPath; // outside/socket: the named AF_UNIX listener
  std::string abstractName;  // the abstract one's name, its leading NUL left out
  int tcpPort = 0;

  // Whether someone connected to the listener since the last look; takes the connections.
  bool TcpConnected() { return Connected(fTcp); }
  bool AbstractConnected() { return Connected(fAbstract); }
  bool NamedConnected() { return Connected(fNamed); }

  // Back as made: what attempts wrote is removed and connections are taken.
  void Reset();

 private:
  bool Connected(int listener);
  bool Listen();

  bool fReady = false;
  int fTcp = -1;
  int fAbstract = -1;
  int fNamed = -1;
};

}  // namespace sandbox_test

#endif
