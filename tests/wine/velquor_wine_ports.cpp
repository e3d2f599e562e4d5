// velquor_wine_ports: the Linux side of the serial ports that the Windows
// tests use under Wine. A Windows program cannot make a pseudo-terminal, and
// Wine finds port COMn through the symbolic link dosdevices/comN of its
// prefix, which a Windows program cannot make either. This server does both
// for the tests, on a loopback TCP port (Wine's sockets are the host's):
//
//   "pty\n"          a new raw pseudo-terminal; the answer is its device
//                    ("/dev/pts/7\n"), then the connection carries the far
//                    end's bytes both ways. Closing the connection closes the
//                    master: the device hangs up, as when a cable is pulled.
//   "stalled-pty\n"  the same, but the master is never read: a board that
//                    has stopped, whose line fills up and then takes nothing.
//   "link N PATH\n"  points dosdevices/comN at PATH; answers "ok\n".
//   "unlink N\n"     removes dosdevices/comN; answers "ok\n".
//
// Each request starts with the secret of this run and a blank: the harness
// puts a random one in VELQUOR_WINE_PORT_TOKEN for the server and the tests,
// so that no other program on the machine can point the prefix's ports
// anywhere. Anything else is answered "error ...\n" and the connection closed,
// and so is a connection whose request line is not complete within a second:
// idle connections cannot pile up to the descriptor limit. While no
// descriptor is left for a new connection, the server waits for one to close
// instead of trying again at once.
// Usage: velquor_wine_ports DOSDEVICES_FOLDER. Prints the TCP port on its
// first line, then serves until its standard input closes.
#include <arpa/inet.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

using TClock = std::chrono::steady_clock;

// How long a connection may take for its request line.
constexpr std::chrono::milliseconds kRequestTime{1000};
// How long the server leaves the listener alone when it has no descriptor left.
constexpr std::chrono::milliseconds kNoDescriptorPause{100};

struct TConnection {
  int Socket = -1;
  TClock::time_point RequestDeadline;
  std::string Request;  // the first line, until it is complete
  int Master = -1;      // the pseudo-terminal, once asked for
  int Slave = -1;       // held open so the master never hangs up on its own
  bool Unread = false;  // the master is never read (a stalled board)
};

std::string Folder;
std::string Token;

bool SendAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool Reply(int fd, const std::string& text) { return SendAll(fd, text.data(), text.size()); }

bool OpenPseudoTerminal(TConnection& c, std::string& device) {
  c.Master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  char name[128];
  if (c.Master < 0 || grantpt(c.Master) != 0 || unlockpt(c.Master) != 0 || ptsname_r(c.Master, name, sizeof name) != 0)
    return false;
  c.Slave = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  termios t{};
  if (c.Slave < 0 || tcgetattr(c.Slave, &t) != 0) return false;
  cfmakeraw(&t);
  if (tcsetattr(c.Slave, TCSANOW, &t) != 0) return false;
  device = name;
  return true;
}

// A port number as the link name takes it: 1 to 256.
bool ParsePort(const std::string& text, std::string& link) {
  char* end = nullptr;
  long n = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || n < 1 || n > 256) return false;
  link = Folder + "/com" + std::to_string(n);
  return true;
}

// Handles the request line; false when the connection ends here.
bool Serve(TConnection& c, const std::string& request) {
  if (request.size() <= Token.size() || request.compare(0, Token.size() + 1, Token + " ") != 0)
    return Reply(c.Socket, "error not this run's request\n"), false;
  const std::string line = request.substr(Token.size() + 1);
  std::string verb = line.substr(0, line.find(' '));
  std::string rest = line.size() > verb.size() ? line.substr(verb.size() + 1) : std::string();
  std::string link;
  if (verb == "pty" || verb == "stalled-pty") {
    c.Unread = verb == "stalled-pty";
    std::string device;
    if (!OpenPseudoTerminal(c, device)) return Reply(c.Socket, "error no pseudo-terminal\n"), false;
    return Reply(c.Socket, device + "\n");
  }
  if (verb == "link") {
    std::string number = rest.substr(0, rest.find(' '));
    std::string target = rest.size() > number.size() ? rest.substr(number.size() + 1) : std::string();
    if (!ParsePort(number, link) || target.empty()) return Reply(c.Socket, "error usage: link N PATH\n"), false;
    unlink(link.c_str());
    Reply(c.Socket, symlink(target.c_str(), link.c_str()) == 0 ? "ok\n" : "error " + std::string(std::strerror(errno)) + "\n");
    return false;
  }
  if (verb == "unlink") {
    if (!ParsePort(rest, link)) return Reply(c.Socket, "error usage: unlink N\n"), false;
    Reply(c.Socket, unlink(link.c_str()) == 0 || errno == ENOENT ? "ok\n" : "error " + std::string(std::strerror(errno)) + "\n");
    return false;
  }
  Reply(c.Socket, "error unknown request\n");
  return false;
}

void Close(TConnection& c) {
  for (int fd : {c.Socket, c.Master, c.Slave})
    if (fd >= 0) close(fd);
  c = TConnection{};
}

// Bytes from the socket: the request line first, then the far end's bytes.
bool FromSocket(TConnection& c) {
  char buffer[65536];
  ssize_t n = read(c.Socket, buffer, sizeof buffer);
  if (n < 0 && errno == EINTR) return true;
  if (n <= 0) return false;
  if (c.Master >= 0) return SendAll(c.Master, buffer, static_cast<std::size_t>(n));
  c.Request.append(buffer, static_cast<std::size_t>(n));
  std::size_t end = c.Request.find('\n');
  if (end == std::string::npos) return c.Request.size() < 4096;
  std::string line = c.Request.substr(0, end);
  std::string after = c.Request.substr(end + 1);
  if (!Serve(c, line)) return false;
  return after.empty() || SendAll(c.Master, after.data(), after.size());
}

bool FromMaster(TConnection& c) {
  char buffer[65536];
  ssize_t n = read(c.Master, buffer, sizeof buffer);
  if (n < 0 && errno == EINTR) return true;
  if (n <= 0) return false;
  return SendAll(c.Socket, buffer, static_cast<std::size_t>(n));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: velquor_wine_ports DOSDEVICES_FOLDER\n");
    return 2;
  }
  Folder = argv[1];
  if (const char* token = std::getenv("VELQUOR_WINE_PORT_TOKEN")) Token = token;
  if (Token.size() < 16) {
    std::fprintf(stderr, "velquor_wine_ports: VELQUOR_WINE_PORT_TOKEN must hold this run's secret\n");
    return 2;
  }
  std::signal(SIGPIPE, SIG_IGN);
  int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener, 16) != 0 || getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    std::fprintf(stderr, "velquor_wine_ports: %s\n", std::strerror(errno));
    return 1;
  }
  std::printf("%d\n", ntohs(address.sin_port));
  std::fflush(stdout);

  std::map<int, TConnection> connections;  // by socket
  TClock::time_point listenAgain{};         // after running out of descriptors
  for (;;) {
    const TClock::time_point now = TClock::now();
    // A connection that has not said what it wants in time is closed.
    for (auto it = connections.begin(); it != connections.end();) {
      if (it->second.Master < 0 && now >= it->second.RequestDeadline) {
        Close(it->second);
        it = connections.erase(it);
      } else {
        ++it;
      }
    }
    TClock::time_point wake = TClock::time_point::max();
    for (auto& [socket, c] : connections)
      if (c.Master < 0) wake = std::min(wake, c.RequestDeadline);
    const bool listening = now >= listenAgain;
    if (!listening) wake = std::min(wake, listenAgain);
    const int timeout =
        wake == TClock::time_point::max()
            ? -1
            : static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(wake - now).count());
    std::vector<pollfd> fds{{STDIN_FILENO, POLLIN, 0}, {listening ? listener : -1, POLLIN, 0}};
    for (auto& [socket, c] : connections) {
      fds.push_back({socket, POLLIN, 0});
      if (c.Master >= 0 && !c.Unread) fds.push_back({c.Master, POLLIN, 0});
    }
    if (poll(fds.data(), fds.size(), timeout) < 0) {
      if (errno == EINTR) continue;
      return 1;
    }
    if (fds[0].revents) {
      char ignored[256];
      if (read(STDIN_FILENO, ignored, sizeof ignored) <= 0) return 0;
    }
    if (fds[1].revents & POLLIN) {
      int socket = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (socket >= 0) {
        connections[socket].Socket = socket;
        connections[socket].RequestDeadline = TClock::now() + kRequestTime;
      } else if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
        listenAgain = TClock::now() + kNoDescriptorPause;
      }
    }
    for (std::size_t i = 2; i < fds.size(); ++i) {
      if (!fds[i].revents) continue;
      for (auto it = connections.begin(); it != connections.end(); ++it) {
        TConnection& c = it->second;
        bool isSocket = fds[i].fd == c.Socket, isMaster = fds[i].fd == c.Master;
        if (!isSocket && !isMaster) continue;
        if (!(isSocket ? FromSocket(c) : FromMaster(c))) {
          Close(c);
          connections.erase(it);
        }
        break;
      }
    }
  }
}
