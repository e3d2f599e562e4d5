// The OSC surface on the mixer's session, with liblo's own programs as the
// peers (oscsend, oscdump, python3-liblo) and the virtual board's model at
// the far end of a real pseudo-terminal: the address table reaches the
// board's bytes, queries and feedback come back, subscriptions renew and
// expire on a clock the test drives, and bad datagrams change nothing.
#include <QTest>
#include <QTimer>
#include <QUdpSocket>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "mixer/coefficient_map.h"
#include "mixer/gain_law.h"
#include "mixer/mixer_commands.h"
#include "osc/osc_surface.h"
#include "serial/simple232.h"
#include "session/mixer_session.h"
#include "tests/midi/board_peer.h"
#include "tests/osc/osc_bytes.h"
#include "tests/osc/osc_peers.h"
#include "tests/support/port_table_env.h"
#include "tests/support/pseudo_terminal.h"

namespace velquor::test {
namespace {

// Drives the surface through datagrams and judges it by what comes out elsewhere. The fixture
// joins a pseudo-terminal, a one-entry port table, the board model, a session and the surface, so
// a message passes from socket to surface to session to serial line to board. Surface, session and
// board model work on the test's own thread, so nothing advances until a wait pumps events. Most
// tests therefore send, wait for the surface's datagram count to rise, and then look at the
// board's coefficients, a peer's printed lines or the surface's counters.
constexpr int kWaitMs = 10000;
// The board's coefficients are linear: each of these three is 2^24 times 10^(dB/20). For -24 dB
// that is 16777216 x 0.0630957 = 1058571. The comparisons are exact, so a change in rounding shows
// up here.
constexpr std::int32_t kTop = 66791300;    // +12 dB
constexpr std::int32_t kBottom = 16777;    // -60 dB
constexpr std::int32_t kAt500 = 1058571;   // -24 dB
// Coefficient indexes on the board, where 0 to 3 are the channel faders. The sum takes two, so one
// sum message has to change both 9 and 10.
constexpr int kSum = 9, kSumRight = 10, kMon = 11;
// Holds for sources 1 to 5, which land on 4 to 8, between the channel faders and the sum. Source 0
// means none and has no selector: it would give 3, the fader of channel 4.
int Selector(int Source) { return 3 + Source; }

// The order of the members matters: each one uses those declared before it, and destruction runs
// backwards, so the session and surface go before the line they talk over.
class OscSurfaceTest : public ::testing::Test {
protected:
  void SetUp() override {
    QString error;
    // Port 1 is the only entry FTable makes, and it names the pseudo-terminal's device.
    ASSERT_TRUE(FSession.Open(1, error)) << error.toStdString();
    FSession.RunStartup();
    TOscSetup setup;
    setup.Enabled = true;
    // Port 0 lets the system pick a free port, so test runs side by side do not collide. Every
    // sender has to ask FSurface.Port() for the real one.
    setup.Port = 0;
    setup.AllowReload = FAllowReload;
    ASSERT_TRUE(FSurface.Start(setup, error)) << error.toStdString();
    ASSERT_NE(FSurface.Port(), 0);
    // A second identity on the same session. Changes made under it are not the OSC surface's own,
    // so its subscribers must hear them.
    FOther = FSession.AddSurface();
  }
  // Runs before the members are destroyed, so the serial port is closed while the pseudo-terminal
  // behind it still exists.
  void TearDown() override { ComClose(); }

  bool BoardHas(int Index, std::int32_t Value) { return BoardHolds(FPeer, Index, Value, kWaitMs); }
  bool BoardMuted(bool Muted) {
    return QTest::qWaitFor([&] { return FPeer.State().Muted == Muted; }, kWaitMs);
  }
  // Pumps events until the surface has taken in Count more datagrams.
  bool TakenIn(std::uint64_t Before, std::uint64_t Count = 1) {
    // Before has to be read ahead of the send. Read afterwards, it could already include the
    // datagram, and the wait would run out its ten seconds. The count covers refused datagrams
    // too, so this also serves for bad input.
    return QTest::qWaitFor([&] { return FSurface.Counts().Datagrams >= Before + Count; }, kWaitMs);
  }
  bool Send(const QStringList& Arguments) {
    const std::uint64_t before = FSurface.Counts().Datagrams;
    return OscSend(FSurface.Port(), Arguments) && TakenIn(before);
  }
  // The test's own bytes, from a socket of its own.
  bool SendBytes(const std::string& Datagram) {
    const std::uint64_t before = FSurface.Counts().Datagrams;
    QUdpSocket socket;
    // A failed or short write returns false at once, without waiting for a datagram that will not
    // come.
    return socket.writeDatagram(Datagram.data(), static_cast<qint64>(Datagram.size()), QHostAddress::LocalHost,
                                FSurface.Port()) == static_cast<qint64>(Datagram.size()) &&
           TakenIn(before);
  }
  // Until the session has nothing pending and the line has taken it.
  void Settle() {
    // A position still pending in the session has not been sent yet; the byte counts of the flood
    // test need all of them gone first. The helper returns void because ASSERT_TRUE can only be
    // used in such a function.
    ASSERT_TRUE(QTest::qWaitFor([&] {
      for (TMixerOutput output : kMixerOutputs)
        if (FSession.PendingPosition(output)) return false;
      return true;
    }, kWaitMs));
  }

  // Read by SetUp, so a fixture that wants another value must set it in its constructor.
  bool FAllowReload = false;
  PseudoTerminal FLine;
  ScopedPortTable FTable{{FLine.DevicePath()}};
  BoardPeer FPeer{FLine.MasterFd()};
  TMixerSession FSession;
  // The surface reads its time from here and nowhere else in these tests. Adding to it moves the
  // subscriptions' clock without any real waiting.
  std::int64_t FNowMs = 1000000;
  TOscSurface FSurface{FSession, [this] { return FNowMs; }};
  TSurfaceId FOther = kUntouched;  // another surface: the window, MIDI
};

TEST_F(OscSurfaceTest, TheAddressTableReachesTheBoardThroughOscsend) {
  // The rows run in order on one mixer and build on each other: the row that expects channel 2's
  // selector off needs the earlier press that turned it on. Faders run from 0 at -60 dB to 1 at
  // +12 dB, so 0.5 is -24 dB, and the f, i, d and h argument types are all taken.
  const struct {
    QStringList Message;
    int Index;
    std::int32_t Value;
  } cases[] = {
      {{"/ch/1/fader", "f", "0.5"}, 0, kAt500},
      {{"/ch/2/db", "f", "-24"}, 1, kAt500},
      {{"/ch/3/fader", "i", "1"}, 2, kTop},
      {{"/ch/4/db", "d", "12"}, 3, kTop},
      {{"/sum/fader", "f", "0"}, kSum, kBottom},
      {{"/sum/fader", "f", "0"}, kSumRight, kBottom},
      {{"/mon/db", "h", "-60"}, kMon, kBottom},
      {{"/monitor/source", "i", "5"}, Selector(kMonitorSourceMix), kCoefficientOne},
      {{"/monitor/source", "i", "0"}, Selector(kMonitorSourceMix), kCoefficientOff},
      // A phone layout's button: 1 on the press, 0 on the release.
      {{"/monitor/2", "i", "1"}, Selector(kMonitorSourceCh2), kCoefficientOne},
      {{"/monitor/2", "i", "0"}, Selector(kMonitorSourceCh2), kCoefficientOne},
      {{"/monitor/mix", "f", "1"}, Selector(kMonitorSourceCh2), kCoefficientOff},
      {{"/monitor/mix", "f", "1"}, Selector(kMonitorSourceMix), kCoefficientOne},
      // A pattern moves every fader it reaches.
      {{"/ch/[34]/fader", "f", "0.5"}, 3, kAt500},
      {{"/ch/[34]/fader", "f", "0.5"}, 2, kAt500},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(Send(c.Message)) << c.Message.join(' ').toStdString();
    EXPECT_TRUE(BoardHas(c.Index, c.Value)) << c.Message.join(' ').toStdString();
  }
  // T and F carry the value in the type tag itself, with no argument data. The values alternate,
  // so each message has to change the board to pass.
  for (const auto& [message, muted] : {std::pair{QStringList{"/mute", "i", "1"}, true}, {{"/mute", "F"}, false},
                                       {{"/mute", "T"}, true}, {{"/mute", "f", "0"}, false}}) {
    ASSERT_TRUE(Send(message));
    EXPECT_TRUE(BoardMuted(muted)) << message.join(' ').toStdString();
  }
  EXPECT_EQ(FSession.State().MonitorSource, kMonitorSourceMix);
}

TEST_F(OscSurfaceTest, BundlesFromPythonLibloAreAppliedAsOne) {
  OscPythonPeer peer(FSurface.Port());
  ASSERT_TRUE(peer.Ready());
  // Taken once the peer is ready, and one more datagram is enough: the bundle puts all three
  // messages into a single one.
  const std::uint64_t before = FSurface.Counts().Datagrams;
  ASSERT_TRUE(peer.Do({"bundle 3", "send /ch/*/fader f 0.5", "send /{sum,mon}/db d -24", "send /mute T"}));
  ASSERT_TRUE(TakenIn(before));
  for (int index : {0, 1, 2, 3, kSum, kSumRight, kMon}) EXPECT_TRUE(BoardHas(index, kAt500)) << index;
  EXPECT_TRUE(BoardMuted(true));
  // A pattern counts as one message however many addresses it reaches: here three messages set
  // eight things on the board.
  EXPECT_EQ(FSurface.Counts().Messages, 3U);
}

TEST_F(OscSurfaceTest, NestedBundlesFourDeepAreApplied) {
  std::string packet = OscMessage("/ch/1/fader", "f", OscFloat(0.5F));
  // Every level adds a message for an address that does not exist, so the four unmatched ones
  // prove that each level was opened. Four is the deepest that is accepted; five is refused in the
  // bad input test.
  for (int level = 0; level < 4; ++level) packet = OscBundle({packet, OscMessage("/nothing")});
  ASSERT_TRUE(SendBytes(packet));
  EXPECT_TRUE(BoardHas(0, kAt500));
  EXPECT_EQ(FSurface.Counts().Unmatched, 4U);
}

TEST_F(OscSurfaceTest, QueriesAreAnsweredToTheirSender) {
  // The state is set under the other surface's identity, so the answers show what the session
  // holds and not an echo of OSC input.
  FSession.ApplyState(FOther, [&] {
    TMixerState state = FSession.State();
    state.Position(TMixerOutput::Ch2) = 500;
    state.MonitorSource = kMonitorSourceCh3;
    state.Muted = true;
    return state;
  }());
  OscPythonPeer peer(FSurface.Port());
  ASSERT_TRUE(peer.Ready());
  // A message without arguments is a query. Seven are sent but eight answers come, because the
  // pattern matches two faders and each answers under its own address.
  ASSERT_TRUE(peer.Do({"send /ch/2/fader", "send /ch/2/db", "send /mute", "send /monitor/source", "send /monitor/3",
                       "send /monitor/1", "send /ch/[12]/fader"}));
  ASSERT_TRUE(peer.WaitForCount(8));
  // Channel 2 stands at position 500 of 1000, counted down from the top, which reads as 1 -
  // 500/1000 = 0.5. Channel 1 was not touched and still has its startup value.
  EXPECT_EQ(peer.Lines(), (QStringList{"/ch/2/fader f 0.5", "/ch/2/db f -24", "/mute i 1", "/monitor/source i 3",
                                       "/monitor/3 i 1", "/monitor/1 i 0", "/ch/1/fader f 0.834", "/ch/2/fader f 0.5"}));
}

TEST_F(OscSurfaceTest, SubscribersHearEveryChangeButTheirOwn) {
  OscDump dump;
  ASSERT_TRUE(dump.Ready());
  // oscsend sends from a port of its own, so the argument names the port where oscdump listens.
  // The Python peer below subscribes without one and is answered at the port it sends from.
  ASSERT_TRUE(Send({"/subscribe", "i", QString::number(dump.Port())}));
  // The whole mixer first: six faders twice, mute, the source, five buttons.
  ASSERT_TRUE(dump.WaitForCount(static_cast<int>(kOscValueCount)));
  EXPECT_TRUE(dump.Lines().contains("/ch/1/fader f 0.834000"));
  EXPECT_TRUE(dump.Lines().contains("/monitor/source i 0"));
  dump.Clear();

  // Another surface moves a fader: both its addresses.
  FSession.MoveFader(FOther, TMixerOutput::Ch1, 500);
  ASSERT_TRUE(dump.WaitForCount(2));
  EXPECT_EQ(dump.Lines(), (QStringList{"/ch/1/fader f 0.500000", "/ch/1/db f -24.000000"}));
  dump.Clear();

  // An OSC peer that subscribed moves one: the other subscriber hears it, it does not.
  OscPythonPeer peer(FSurface.Port());
  ASSERT_TRUE(peer.Ready());
  ASSERT_TRUE(peer.Do({"send /subscribe"}));
  ASSERT_TRUE(peer.WaitForCount(static_cast<int>(kOscValueCount)));
  // Drops the first full set of values, so that the exact comparison below sees only what came
  // after it.
  peer.Clear();
  ASSERT_TRUE(peer.Do({"send /ch/2/fader f 0.3"}));
  ASSERT_TRUE(dump.WaitFor("/ch/2/fader f 0.300000"));
  // oscdump prints the single as "%f" does.
  EXPECT_TRUE(dump.WaitFor(QString::asprintf("/ch/2/db f %f", mixer::GainDbOfPosition(700))))
      << dump.Lines().join('|').toStdString();
  // The step's feedback went out before this answer: none of it came back.
  ASSERT_TRUE(peer.Do({"send /ch/3/fader"}));
  ASSERT_TRUE(peer.WaitFor("/ch/3/fader f 0.834"));
  EXPECT_EQ(peer.Lines(), QStringList{"/ch/3/fader f 0.834"});

  // A button layout: the pressed button is not told back, the others and the source are.
  peer.Clear();
  dump.Clear();
  ASSERT_TRUE(peer.Do({"send /monitor/2 i 1"}));
  ASSERT_TRUE(dump.WaitForCount(2));
  // Two lines and no more: no source was chosen before, so no other button had to go off.
  EXPECT_EQ(dump.Lines(), (QStringList{"/monitor/source i 2", "/monitor/2 i 1"}));
  ASSERT_TRUE(peer.WaitForCount(1));
  ASSERT_TRUE(peer.Do({"send /monitor/4 i 1"}));
  // Moving from source 2 to 4 turns button 2 off, and the peer must hear that although its own
  // press caused it. Only the address it sent to is held back.
  ASSERT_TRUE(peer.WaitFor("/monitor/2 i 0"));
  EXPECT_TRUE(peer.Lines().contains("/monitor/source i 4"));
  EXPECT_FALSE(peer.Lines().contains("/monitor/4 i 1"));
}

TEST_F(OscSurfaceTest, SubscriptionsAreRenewedAndExpire) {
  OscDump dump;
  ASSERT_TRUE(dump.Ready());
  const QStringList subscribe{"/subscribe", "i", QString::number(dump.Port())};
  ASSERT_TRUE(Send(subscribe));
  ASSERT_TRUE(dump.WaitForCount(static_cast<int>(kOscValueCount)));
  dump.Clear();

  // One millisecond short of the ten-second life, so the subscription must survive. ExpireNow is
  // called by hand because moving FNowMs lets no real time pass.
  FNowMs += 9999;
  FSurface.ExpireNow();
  FSession.MoveFader(FOther, TMixerOutput::Mon, 0);
  ASSERT_TRUE(dump.WaitFor("/mon/fader f 1.000000"));
  ASSERT_TRUE(Send(subscribe));  // renewed at 9.999 s: good until 19.999 s
  FNowMs += 9999;
  FSurface.ExpireNow();
  // Still one entry: renewing extended the old subscription and did not add a second for the same
  // port.
  ASSERT_EQ(FSurface.Subscribers().All().size(), 1U);
  FSession.MoveFader(FOther, TMixerOutput::Mon, 1000);
  ASSERT_TRUE(dump.WaitFor("/mon/fader f 0.000000"));
  // Two moves with two addresses each make four lines. A renewal that sent the whole mixer again
  // would add its values to them.
  ASSERT_TRUE(dump.WaitForCount(4));
  EXPECT_EQ(dump.Lines().size(), 4U) << dump.Lines().join('|').toStdString();  // the renewal sends nothing again

  // Now exactly 10,000 ms after the renewal: the subscription ends at that moment, not one
  // millisecond later.
  FNowMs += 1;
  FSurface.ExpireNow();
  EXPECT_TRUE(FSurface.Subscribers().All().empty());
  // Let go: a change reaches it no more; a new subscription starts afresh.
  dump.Clear();
  FSession.MoveFader(FOther, TMixerOutput::Mon, 500);
  // oscsend's own port never subscribed, so this must leave the table alone and still be counted
  // as a datagram.
  ASSERT_TRUE(Send({"/unsubscribe"}));  // a peer that holds nothing
  ASSERT_TRUE(Send(subscribe));
  ASSERT_TRUE(dump.WaitForCount(static_cast<int>(kOscValueCount)));
  EXPECT_EQ(dump.Lines().front(), "/ch/1/fader f 0.834000");
  EXPECT_TRUE(dump.Lines().contains("/mon/fader f 0.500000"));
  // Had the move to 500 reached the expired subscriber, its two lines would stand ahead of the
  // fresh set and break both the first line and the count.
  EXPECT_EQ(dump.Lines().size(), kOscValueCount);
  ASSERT_TRUE(Send({"/unsubscribe", "i", QString::number(dump.Port())}));
  EXPECT_TRUE(FSurface.Subscribers().All().empty());
}

TEST_F(OscSurfaceTest, BadInputChangesNothingAndIsCounted) {
  const std::string mute = OscMessage("/mute", "i", OscInt(1));
  std::string deep = mute;
  // One level more than the nesting test sends. The message inside is a valid mute, so applying it
  // by mistake would show in the checks at the end.
  for (int level = 0; level < 5; ++level) deep = OscBundle({deep});
  const struct {
    const char* What;
    std::string Datagram;
    // A pointer to a member lets each row name the one counter it must raise.
    std::uint64_t TOscCounts::*Counter;
  } cases[] = {
      {"over 8 KiB", OscMessage("/mute", "is", OscInt(1) + OscString(std::string(8200, 'x'))), &TOscCounts::Oversized},
      {"not OSC", "GET / HTTP/1.0\r\n\r\n", &TOscCounts::Malformed},
      {"a good message, then a bad one", OscBundle({mute, OscString("/mute")}), &TOscCounts::Malformed},
      {"five bundles deep", deep, &TOscCounts::TooDeep},
      {"address of 257 characters", OscMessage("/" + std::string(256, '*'), "i", OscInt(1)),
       &TOscCounts::AddressTooLong},
      {"sixty stars and no address", OscMessage("/" + std::string(60, '*') + "x", "i", OscInt(1)), &TOscCounts::Unmatched},
      {"a string for mute", OscMessage("/mute", "s", OscString("on")), &TOscCounts::BadArguments},
      {"a source out of range", OscMessage("/monitor/source", "i", OscInt(9)), &TOscCounts::BadArguments},
      {"reload not allowed", OscMessage("/reload"), &TOscCounts::ReloadsRefused},
  };
  int steps = 0;
  // Counts what the session sends; connected before the first case so that no step is missed.
  QObject::connect(&FSession, &TMixerSession::Sent, [&](const TMixerStep&) { ++steps; });
  for (const auto& c : cases) {
    // Read afresh for each row, since some rows share a counter, and each must raise it by exactly
    // one.
    const std::uint64_t before = FSurface.Counts().*c.Counter;
    ASSERT_TRUE(SendBytes(c.Datagram)) << c.What;
    EXPECT_EQ(FSurface.Counts().*c.Counter, before + 1) << c.What;
  }
  // Nothing of it went out.
  EXPECT_EQ(steps, 0);
  // The model's mute may be empty if the board was never told. Comparing for "not true" accepts
  // both empty and false.
  EXPECT_NE(FPeer.State().Muted, std::optional<bool>(true));
  EXPECT_FALSE(FSession.State().Muted);
  EXPECT_EQ(FSession.State().MonitorSource, kMonitorSourceNone);
}

TEST_F(OscSurfaceTest, SeventeenthSubscriberIsRefused) {
  // All sixteen share one host and differ only in port, so the limit counts ports and not
  // machines.
  for (int peer = 0; peer < 16; ++peer)
    ASSERT_TRUE(SendBytes(OscMessage("/subscribe", "i", OscInt(40000 + peer))));
  ASSERT_TRUE(SendBytes(OscMessage("/subscribe", "i", OscInt(40016))));
  EXPECT_EQ(FSurface.Subscribers().All().size(), 16U);
  EXPECT_EQ(FSurface.Counts().SubscribersRefused, 1U);
}

TEST_F(OscSurfaceTest, OnlyThisMachineAndNamedHostsMaySend) {
  QString error;
  TOscSetup setup;
  setup.Port = 0;
  setup.Allowed = {"192.168.1.20", "fd00::7"};
  // Starts a surface that is already running, which replaces its setup and its list of hosts.
  ASSERT_TRUE(FSurface.Start(setup, error)) << error.toStdString();
  // All of 127.x.x.x counts as this machine, and an IPv4 address written in IPv6 form is matched
  // as the IPv4 address it holds. AllowsSender is asked directly, so no such host has to exist.
  for (const char* host : {"127.0.0.1", "127.3.2.1", "::1", "192.168.1.20", "::ffff:192.168.1.20", "fd00::7"})
    EXPECT_TRUE(FSurface.AllowsSender(QHostAddress(host))) << host;
  for (const char* host : {"192.168.1.21", "10.0.0.1", "fd00::8", "::ffff:10.0.0.1"})
    EXPECT_FALSE(FSurface.AllowsSender(QHostAddress(host))) << host;
  // Only numeric addresses are taken. A host name makes Start fail, names the entry at fault and
  // leaves the surface not listening, although it was before.
  setup.Allowed = {"router.local"};
  EXPECT_FALSE(FSurface.Start(setup, error));
  EXPECT_TRUE(error.contains("router.local")) << error.toStdString();
  EXPECT_FALSE(FSurface.Listening());
}

TEST_F(OscSurfaceTest, APortInUseIsRefusedWithItsNumber) {
  TMixerSession other;
  TOscSurface second(other);
  TOscSetup setup;
  // The fixture's surface already holds this port, so the second bind must fail.
  setup.Port = FSurface.Port();
  QString error;
  EXPECT_FALSE(second.Start(setup, error));
  EXPECT_TRUE(error.contains(QString::number(FSurface.Port()))) << error.toStdString();
}

class OscReloadTest : public OscSurfaceTest {
protected:
  // The constructor runs before SetUp, which copies this flag into the surface's setup; setting it
  // in a test body would be too late.
  OscReloadTest() { FAllowReload = true; }
};

TEST_F(OscReloadTest, ReloadWhenAllowedSendsTheProgramAgain) {
  std::vector<TSurfaceId> reloads;
  QObject::connect(&FSession, &TMixerSession::ProgramReloaded, [&](TSurfaceId From) { reloads.push_back(From); });
  ASSERT_TRUE(SendBytes(OscMessage("/reload")));
  ASSERT_TRUE(SendBytes(OscMessage("/*")));  // a pattern never reaches it
  // One entry for two datagrams, carrying the OSC surface's own identity and not that of another
  // surface.
  EXPECT_EQ(reloads, std::vector<TSurfaceId>{FSurface.Id()});
}

// A flood from another thread while the event loop runs: the window's timer
// still ticks, the line keeps its rate, and the last message wins.
TEST_F(OscSurfaceTest, AFloodLeavesTheLoopRunningAndTheLineAtItsRate) {
  // Lets the startup traffic drain first, so it is not counted against the flood.
  Settle();
  const std::uint64_t bytesBefore = FPeer.Bytes();
  // Atomic because the flood thread sets it while the test's thread polls it. The tick counter is
  // a plain int: its timer fires on the test's own thread, inside the wait.
  std::atomic<bool> done{false};
  int ticks = 0;
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
  tick.start(10);
  // Copied here so that the thread does not touch the surface, which belongs to the test's thread.
  const std::uint16_t port = FSurface.Port();
  const auto start = std::chrono::steady_clock::now();
  std::thread flood([&] {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    constexpr int kDatagrams = 100000;
    for (int sent = 0; sent < kDatagrams; ++sent) {
      // Every tenth datagram is junk, 10,000 in all. The rest sweep the fader from 0 upwards, so
      // that message 250 asks for 0.25, and start again every thousand.
      const std::string datagram = sent % 10 == 9 ? std::string("junk")
                                                  : OscMessage("/ch/1/fader", "f", OscFloat((sent % 1000) / 1000.0F));
      sendto(fd, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
      // 100,000 a second: a pause after every hundred.
      if (sent % 100 == 99) std::this_thread::sleep_until(start + std::chrono::milliseconds(sent / 100));
    }
    close(fd);
    done = true;
  });
  const int ticksBefore = ticks;
  // The wait pumps events, so the surface takes in datagrams and the timer ticks while the flood
  // is still running.
  ASSERT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 60000));
  flood.join();
  const int ticksDuring = ticks - ticksBefore;
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_TRUE(Send({"/ch/1/fader", "f", "0.5"}));
  EXPECT_TRUE(BoardHas(0, kAt500));
  Settle();
  const double bytesPerSecond = static_cast<double>(FPeer.Bytes() - bytesBefore) / seconds;
  // A free loop would tick about a hundred times in a second at 10 ms. Five leaves room for a slow
  // machine and still catches a loop that stood still.
  EXPECT_GE(ticksDuring, 5) << "the event loop stood still for the flood of " << seconds << " s";
  // 11,520 bytes a second at 115200 baud, and the last round after the flood.
  EXPECT_LE(bytesPerSecond, 11520.0 * 1.1 + 600.0 / seconds) << seconds << " s";
  // UDP may drop datagrams when the socket's buffer is full, so only a small part of the 100,000
  // is required.
  EXPECT_GT(FSurface.Counts().Datagrams, 1000U);
}

}  // namespace
}  // namespace velquor::test
