// OSC through the whole program: velquor_mix_demo's entry started with --osc
// in a process of its own (whole_mixer.h), its COM1 a pseudo-terminal read
// by the board's model, and oscsend as the peer; a port that is taken
// already is told, while the mixer goes on; and a set-up made in the
// "Remote..." dialog is in effect at once and kept for the next run.
#include <QTest>
#include <QUdpSocket>
#include <gtest/gtest.h>

#include "tests/midi/board_peer.h"
#include "tests/osc/osc_peers.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/whole_mixer.h"

namespace velquor::test {
namespace {

constexpr int kWaitMs = 20000;
constexpr std::int32_t kAt500 = 1058571;  // -24 dB

class OscProgramTest : public ::testing::Test {
protected:
  bool Start(const QStringList& Arguments) { return FMixer.Start(FLine.DevicePath(), Arguments); }
  int Stop() { return FMixer.Stop(); }
  bool BoardHas(int Index, std::int32_t Value) { return BoardHolds(FPeer, Index, Value, kWaitMs); }

  PseudoTerminal FLine;
  BoardPeer FPeer{FLine.MasterFd()};
  TWholeMixer FMixer{kWaitMs};
};

TEST_F(OscProgramTest, OscsendMovesTheWholeMixersFader) {
  const std::uint16_t port = FreeUdpPort();
  ASSERT_TRUE(Start({"--osc", QString::number(port)}));
  // The port is bound by the time the window shows; the start-up's rounds go first.
  ASSERT_TRUE(OscSend(port, {"/ch/2/fader", "f", "0.5"}));
  EXPECT_TRUE(BoardHas(1, kAt500));
  ASSERT_TRUE(OscSend(port, {"/mute", "T"}));
  EXPECT_TRUE(QTest::qWaitFor([&] { return FPeer.State().Muted == true; }, kWaitMs));
  EXPECT_EQ(Stop(), 0);
}

TEST_F(OscProgramTest, APortTakenIsToldAndTheMixerGoesOn) {
  QUdpSocket holder;
  ASSERT_TRUE(holder.bind(QHostAddress::LocalHost, 0));
  const QString port = QString::number(holder.localPort());
  ASSERT_TRUE(Start({"--osc", port}));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !FPeer.State().Coefficients.empty(); }, kWaitMs)) << "no start-up";
  EXPECT_EQ(Stop(), 0);
  const QString errors = FMixer.Errors();
  EXPECT_TRUE(errors.contains("Cannot listen for OSC on UDP port " + port)) << errors.toStdString();
}

TEST_F(OscProgramTest, ASetUpMadeInTheRemoteDialogIsInEffectAtOnceAndKept) {
  ASSERT_TRUE(Start({}));
  const std::uint16_t port = FreeUdpPort();
  EXPECT_EQ(FMixer.Order("dialog actRemote oscCheck=on oscPortSpin=" + std::to_string(port)), "done");
  ASSERT_TRUE(OscSend(port, {"/ch/2/fader", "f", "0.5"}));
  EXPECT_TRUE(BoardHas(1, kAt500)) << "the dialog's OSC port does not move the mixer";
  // A host that is not an address is refused there, and what is in effect stays.
  EXPECT_EQ(FMixer.Order("dialog actRemote oscAllowEdit=studio-pc").rfind("stayed Allowed hosts: \"studio-pc\"", 0), 0u);
  EXPECT_EQ(Stop(), 0);

  // The next run, without --osc, listens as the dialog set it up.
  ASSERT_TRUE(Start({}));
  ASSERT_TRUE(OscSend(port, {"/ch/3/fader", "f", "0.5"}));
  EXPECT_TRUE(BoardHas(2, kAt500)) << "the dialog's set-up was not kept";
  EXPECT_EQ(Stop(), 0);
}

}  // namespace
}  // namespace velquor::test
