// The web page through the whole program: velquor_mix_demo's entry started
// with --remote-listen on a free loopback port in a process of its own
// (whole_mixer.h), its COM1 a pseudo-terminal whose bytes the test reads, a
// page spoken by hand (page_socket.h). The mixer prints the page's address
// with its token, serves the page, takes that token only, puts a page's
// fader move, mute and monitor source on the line byte for byte as the
// window would, and a move of the window's own fader reaches the page.
#include <QJsonArray>
#include <QRegularExpression>
#include <QTcpServer>
#include <gtest/gtest.h>

#include "tests/app/mixer_window.h"
#include "tests/remote/page_socket.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/whole_mixer.h"

namespace velquor::test {
namespace {

constexpr int kWaitMs = 20000;
constexpr std::int32_t kAt500 = 1058571;  // -24 dB
constexpr std::size_t kStartupBytes = 2 * 585 + 180 + 7 * kRoundBytes;
const std::string kMuteOn("\x1B\x00\xF1\x02\x00\x01\x1B\x01", 8);

// A TCP port of 127.0.0.1 that was free a moment ago.
std::uint16_t FreeTcpPort() {
  QTcpServer probe;
  return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

class RemoteProgramTest : public ::testing::Test {
protected:
  // Starts the mixer on the page's port; Token and the start-up's bytes taken.
  bool Start() {
    FPort = FreeTcpPort();
    if (FPort == 0 || !FMixer.Start(FLine.DevicePath(), {"--remote-listen", "127.0.0.1:" + QString::number(FPort)}))
      return false;
    const QRegularExpression printed("^Remote page: http://127\\.0\\.0\\.1:" + QString::number(FPort) +
                                     "/#token=([0-9a-f]{32})$");
    for (const QString& line : FMixer.Lines())
      if (const QRegularExpressionMatch match = printed.match(line); match.hasMatch()) FToken = match.captured(1);
    FStartup = Wire(kStartupBytes);
    return !FToken.isEmpty();
  }
  // What reached the board: Size bytes, then whatever follows until the line is quiet.
  std::string Wire(std::size_t Size) {
    std::string bytes = FLine.ReadExactly(Size, kWaitMs);
    return bytes + FLine.ReadUntilQuiet(150);
  }

  PseudoTerminal FLine;
  TWholeMixer FMixer{kWaitMs};
  std::uint16_t FPort = 0;
  QString FToken;
  std::string FStartup;
};

TEST_F(RemoteProgramTest, APageMovesTheBoardByteForByteAndFollowsTheWindow) {
  ASSERT_TRUE(Start()) << "no \"Remote page: http://127.0.0.1:" << FPort << "/#token=...\" line in: "
                       << FMixer.Lines().join(" | ").toStdString() << FMixer.Errors().toStdString();
  EXPECT_EQ(FMixer.Lines().filter("Remote page:").size(), 1);
  ASSERT_EQ(FStartup.size(), kStartupBytes);
  EXPECT_EQ(FStartup.substr(kStartupBytes - 7 * kRoundBytes), StartupRounds());

  const PageReply page = GetPage(FPort, "/", kWaitMs);
  EXPECT_EQ(page.Status, 200) << page.Head.toStdString();
  EXPECT_TRUE(page.Body.contains("<title>Velquor Mixer Demo</title>"));

  PageSocket wrong;
  EXPECT_FALSE(wrong.Open(FPort, QString(FToken).replace(0, 1, FToken[0] == '0' ? '1' : '0'), kWaitMs));
  EXPECT_EQ(wrong.Status(), 403);

  PageSocket socket;
  ASSERT_TRUE(socket.Open(FPort, FToken, kWaitMs)) << "status " << socket.Status();
  const auto hello = socket.Until([](const QJsonObject& m) { return m["type"] == "hello"; }, kWaitMs);
  ASSERT_TRUE(hello);
  const int you = (*hello)["you"].toInt();
  ASSERT_TRUE(socket.Until([](const QJsonObject& m) { return m["type"] == "state"; }, kWaitMs));

  // Each as the window sends it: a round of twelve coefficients, the mute frame.
  socket.Send("fader 1 500");
  EXPECT_EQ(Wire(kRoundBytes), Round(Values({kAt166, kAt500, kAt166, kAt166, kAt166, kAt166})));
  socket.Send("mute on");
  EXPECT_EQ(Wire(kMuteOn.size()), kMuteOn);
  socket.Send("monitor 3");
  EXPECT_EQ(Wire(kRoundBytes), Round(Values({kAt166, kAt500, kAt166, kAt166, kAt166, kAt166}, 3)));

  // The window's Ch. 3 a page step down (two positions): the page hears it from the window.
  EXPECT_EQ(FMixer.Order("key tbCh3 PgDown"), "done");
  const auto moved = socket.Until(
      [](const QJsonObject& m) { return m["type"] == "state" && m["faders"].toArray()[2].toInt() == 168; }, kWaitMs);
  ASSERT_TRUE(moved) << "the window's move did not reach the page";
  EXPECT_NE((*moved)["from"].toArray()[2].toInt(), you);
  EXPECT_EQ((*moved)["monitor"].toInt(), 3);
  EXPECT_TRUE((*moved)["muted"].toBool());
  EXPECT_EQ(FMixer.Stop(), 0) << FMixer.Errors().toStdString();
}

}  // namespace
}  // namespace velquor::test
