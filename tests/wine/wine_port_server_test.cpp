// The Windows tests' port server: a connection that does not send its
// request line within a second is closed, so idle connections cannot use
// up its descriptors and keep the tests' own requests out.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

const QByteArray kToken = "velquor-test-token-0123456789";

class WinePortServer : public ::testing::Test {
protected:
  // Starts the server, with at most DescriptorLimit descriptors if given.
  void Start(int DescriptorLimit = 0) {
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    Environment.insert("VELQUOR_WINE_PORT_TOKEN", QString::fromLatin1(kToken));
    FServer.setProcessEnvironment(Environment);
    if (DescriptorLimit > 0)
      FServer.setChildProcessModifier([DescriptorLimit] {
        const rlimit Limit{static_cast<rlim_t>(DescriptorLimit), static_cast<rlim_t>(DescriptorLimit)};
        setrlimit(RLIMIT_NOFILE, &Limit);
      });
    FServer.start(VELQUOR_WINE_PORTS_BIN, {FDosDevices.path()});
    ASSERT_TRUE(FServer.waitForStarted());
    ASSERT_TRUE(FServer.waitForReadyRead(10000));
    FPort = static_cast<quint16>(FServer.readLine().trimmed().toUInt());
    ASSERT_NE(FPort, 0);
  }
  void TearDown() override {
    for (int Fd : FSockets) close(Fd);
    FServer.closeWriteChannel();  // its standard input closes: it ends
    if (!FServer.waitForFinished(5000)) FServer.kill();
    FServer.waitForFinished();
  }
  int Connect() {
    const int Fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in Address{};
    Address.sin_family = AF_INET;
    Address.sin_port = htons(FPort);
    Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A server that takes no connections makes connect wait no longer than this.
    const timeval Wait{2, 0};
    if (Fd >= 0) setsockopt(Fd, SOL_SOCKET, SO_SNDTIMEO, &Wait, sizeof Wait);
    if (Fd < 0 || connect(Fd, reinterpret_cast<sockaddr*>(&Address), sizeof Address) != 0) {
      if (Fd >= 0) close(Fd);
      return -1;
    }
    FSockets.push_back(Fd);
    return Fd;
  }
  // Everything Fd receives until the server closes it, or nullopt when it
  // is still open at the deadline.
  static std::optional<std::string> ReadToClose(int Fd, int TimeoutMs) {
    std::string Text;
    QDeadlineTimer Deadline(TimeoutMs);
    while (!Deadline.hasExpired()) {
      pollfd Ready{Fd, POLLIN, 0};
      if (poll(&Ready, 1, static_cast<int>(Deadline.remainingTime())) <= 0) continue;
      char Buffer[256];
      const ssize_t Got = read(Fd, Buffer, sizeof Buffer);
      if (Got <= 0) return Text;
      Text.append(Buffer, static_cast<std::size_t>(Got));
    }
    return std::nullopt;
  }
  std::string Request(const std::string& Line) {
    const int Fd = Connect();
    if (Fd < 0) return "no connection";
    const std::string Text = kToken.toStdString() + " " + Line + "\n";
    if (write(Fd, Text.data(), Text.size()) != static_cast<ssize_t>(Text.size())) return "not sent";
    return ReadToClose(Fd, 10000).value_or("no answer");
  }

  QTemporaryDir FDosDevices;
  QProcess FServer;
  quint16 FPort = 0;
  std::vector<int> FSockets;
};

TEST_F(WinePortServer, AConnectionWithoutARequestIsClosed) {
  Start();
  const int Idle = Connect();
  ASSERT_GE(Idle, 0);
  EXPECT_EQ(ReadToClose(Idle, 10000), std::string()) << "the idle connection stayed open";
  EXPECT_EQ(Request("unlink 3"), "ok\n");
  const int Wrong = Connect();
  ASSERT_GE(Wrong, 0);
  ASSERT_EQ(write(Wrong, "guess unlink 3\n", 15), 15);
  EXPECT_EQ(ReadToClose(Wrong, 10000), "error not this run's request\n");
}

TEST_F(WinePortServer, IdleConnectionsUpToTheDescriptorLimitDoNotKeepRequestsOut) {
  constexpr int kDescriptors = 24;
  Start(kDescriptors);
  for (int Each = 0; Each < 2 * kDescriptors; ++Each) Connect();
  EXPECT_EQ(Request("unlink 3"), "ok\n") << "the server stopped taking connections";
  EXPECT_EQ(FServer.state(), QProcess::Running);
}

}  // namespace
