// The mixer's session without a window: each action goes in, and out come
// the bytes on a real pseudo-terminal (COM1), decoded by the virtual board's
// model, and the notices (Sent, LinkChanged, SceneChanged) that every
// surface follows.
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <vector>

#include "board/board_model.h"
#include "mixer/coefficient_map.h"
#include "mixer/gain_law.h"
#include "mixer/mixer_commands.h"
#include "serial/simple232.h"
#include "session/mixer_session.h"
#include "tests/support/port_table_env.h"
#include "tests/support/pseudo_terminal.h"

namespace velquor::test {
namespace {

using namespace std::chrono_literals;
using TClock = std::chrono::steady_clock;

constexpr std::uint64_t kRoundFrames = 24;  // twelve coefficients, a value and an index frame each
constexpr std::int32_t kAt166 = 16870186;

// The state that the start-up leaves: every fader at the start-up position,
// no monitor source, not muted.
TMixerState StartedState() {
  TMixerState started;
  started.Positions.fill(kStartupPosition);
  return started;
}

// What the board holds after a round of State.
std::map<int, std::int32_t> BoardCoefficients(const TMixerState& State) {
  // Indices 0 to 3 take the first four faders of kMixerOutputs, 9 and 10 both take the sum, and 11
  // the monitor. The sources sit between, one slot apiece, and at most one of them is on.
  std::map<int, std::int32_t> c;
  // The expected gains go through the mixer's own conversions, so a comparison checks which value
  // lands at which index, not the gain law itself.
  const auto gain = [&State](TMixerOutput Output) {
    return CoefficientOfGainDb(mixer::GainDbOfPosition(State.Position(Output)));
  };
  for (int index = 0; index < 4; ++index) c[index] = gain(kMixerOutputs[index]);
  for (int source = kMonitorSourceCh1; source <= kMonitorSourceMix; ++source)
    c[3 + source] = State.MonitorSource == source ? kCoefficientOne : kCoefficientOff;
  c[9] = c[10] = gain(TMixerOutput::Sum);
  c[11] = gain(TMixerOutput::Mon);
  return c;
}

// Opens a session on a pseudo-terminal and records its notices, so that a test can compare bytes
// and notices after an action. Time on the line stands still unless a test moves FNow, while
// queued calls and timers need Qt's event loop, which the tests run through qWait and qWaitFor.
class MixerSessionTest : public ::testing::Test {
protected:
  void SetUp() override {
    QObject::connect(&FSession, &TMixerSession::Sent, [this](const TMixerStep& Step) { FSent.push_back(Step); });
    QObject::connect(&FSession, &TMixerSession::LinkChanged,
                     [this](const TLinkState& Link) { FLinks.push_back(Link); });
    QObject::connect(&FSession, &TMixerSession::SceneChanged, [this] { ++FSceneChanges; });
    QObject::connect(&FSession, &TMixerSession::ProgramReloaded, [this](TSurfaceId From) { FReloads.push_back(From); });
    // The session gets a function and not a value, so adding to FNow in the middle of a test shows
    // the next time the session asks.
    FSession.SetLineClock([this] { return FNow; });
    QString error;
    ASSERT_TRUE(FSession.Open(1, error)) << error.toStdString();
    FLinks.clear();
  }
  // Runs before the members are destroyed, so the port is closed while the pseudo-terminals are
  // still there.
  void TearDown() override { ComClose(); }

  // Decodes what reached the board since the last call; the counts start afresh.
  const TBoardState& Board() {
    // Only the counts restart. Coefficients and mute carry over from earlier bytes, so a case that
    // sends nothing can still compare them. The reference returned is to FModel's own state: a
    // later call to Board() changes what an earlier result shows.
    FModel.ClearCounts();
    FModel.Feed(FLine.ReadAllWritten());
    return FModel.State();
  }
  // The start-up done and its bytes and notices off the line.
  void Started() {
    FSession.RunStartup();
    Board();
    FSent.clear();
    FLinks.clear();
    FNow += 1s;  // the start-up's rounds have left the line
  }
  std::vector<TMixerStep> TakeSent() { return std::exchange(FSent, {}); }

  PseudoTerminal FLine;
  PseudoTerminal FSpare;
  // The paths stand for COM1, COM2 and COM3 in that order; the empty one leaves COM2 without a
  // device. The two terminals must be declared before this member, because their DevicePath() is
  // read here.
  ScopedPortTable FTable{{FLine.DevicePath(), "", FSpare.DevicePath()}};
  TBoardModel FModel;
  TClock::time_point FNow = TClock::time_point{} + 1h;
  TMixerSession FSession;
  std::vector<TMixerStep> FSent;
  std::vector<TLinkState> FLinks;
  std::vector<TSurfaceId> FReloads;
  int FSceneChanges = 0;
};

TEST_F(MixerSessionTest, SurfacesGetIdsOfTheirOwnFromOne) {
  EXPECT_EQ(FSession.AddSurface(), 1);
  EXPECT_EQ(FSession.AddSurface(), 2);
  EXPECT_EQ(FSession.AddSurface(), 3);
}

TEST_F(MixerSessionTest, StartupSetsUpTheBoardAndToldSevenRoundsFromItself) {
  FSession.RunStartup();
  const TBoardState& board = Board();
  EXPECT_EQ(board.ErrorCount, 0u);
  EXPECT_EQ(board.Address, mixer::kProcessorAddress);
  EXPECT_EQ(board.CodecFrames, 2u);
  EXPECT_EQ(board.CommandFrames, 1 + 7 * kRoundFrames) << "the program and seven rounds";
  ASSERT_TRUE(board.Program.has_value());
  EXPECT_FALSE(board.Muted.has_value()) << "no mute frame at start-up";
  const TMixerState started = StartedState();
  EXPECT_EQ(board.Coefficients, BoardCoefficients(started));
  // A fixed number beside the computed ones: the map above takes its expectation from the mixer's
  // own conversions and would follow a change in them, this one would not.
  EXPECT_EQ(board.Coefficients.at(0), kAt166);
  EXPECT_EQ(FSession.State(), started);

  const std::vector<TMixerStep> sent = TakeSent();
  ASSERT_EQ(sent.size(), 7u);
  // Steps 0 to 5 bring in one fader each, in array order. At step 2, faders 0 to 2 are at the
  // start-up position, 3 to 5 still at kSliderPositionMax, and only fader 2 names the session.
  // Step 6 matches no fader index, so the seventh round must name nobody and carry the finished
  // positions.
  for (std::size_t step = 0; step < sent.size(); ++step) {
    for (std::size_t fader = 0; fader < kMixerOutputCount; ++fader) {
      EXPECT_EQ(sent[step].FaderFrom[fader], fader == step ? kSessionItself : kUntouched) << step << " " << fader;
      EXPECT_EQ(sent[step].State.Positions[fader], fader <= step ? kStartupPosition : kSliderPositionMax);
    }
    EXPECT_EQ(sent[step].MonitorSourceFrom, kUntouched);
    EXPECT_EQ(sent[step].MutedFrom, kUntouched);
  }
}

// The cases run in order on one session, each from the state the previous one left. "Mute on
// again" sends nothing only because "mute on" came just before, so moving, removing or adding a
// case can change what later ones must expect.
TEST_F(MixerSessionTest, EachActionSendsItsBytesAndIsToldOnce) {
  Started();
  constexpr TSurfaceId kHand = 4;
  struct TCase {
    const char* What;
    std::function<void(TMixerSession&)> Act;
    std::function<void(TMixerState&)> Expect;  // what the action makes of the state before it
    std::uint64_t Frames;
    bool Told;  // one Sent, from kHand
  };
  const auto fader = [](TMixerOutput Output, int Position) {
    return [Output, Position](TMixerState& s) { s.Position(Output) = Position; };
  };
  const auto source = [](std::int32_t Source) { return [Source](TMixerState& s) { s.MonitorSource = Source; }; };
  const auto muted = [](bool Muted) { return [Muted](TMixerState& s) { s.Muted = Muted; }; };
  const auto unchanged = [](TMixerState&) {};
  const TCase cases[] = {
      {"a fader", [](TMixerSession& s) { s.MoveFader(kHand, TMixerOutput::Ch2, 500); }, fader(TMixerOutput::Ch2, 500),
       kRoundFrames, true},
      {"the same position again: a round all the same",
       [](TMixerSession& s) { s.MoveFader(kHand, TMixerOutput::Ch2, 500); }, unchanged, kRoundFrames, true},
      {"beyond the bottom: at the bottom", [](TMixerSession& s) { s.MoveFader(kHand, TMixerOutput::Sum, 5000); },
       fader(TMixerOutput::Sum, kSliderPositionMax), kRoundFrames, true},
      {"above the top: at the top", [](TMixerSession& s) { s.MoveFader(kHand, TMixerOutput::Mon, -3); },
       fader(TMixerOutput::Mon, kSliderPositionMin), kRoundFrames, true},
      {"a monitor source", [](TMixerSession& s) { s.ChooseMonitorSource(kHand, kMonitorSourceCh3); },
       source(kMonitorSourceCh3), kRoundFrames, true},
      {"the source already chosen", [](TMixerSession& s) { s.ChooseMonitorSource(kHand, kMonitorSourceCh3); },
       unchanged, 0, false},
      {"no source at all", [](TMixerSession& s) { s.ChooseMonitorSource(kHand, 6); }, unchanged, 0, false},
      {"the mix", [](TMixerSession& s) { s.ChooseMonitorSource(kHand, kMonitorSourceMix); },
       source(kMonitorSourceMix), kRoundFrames, true},
      {"mute on", [](TMixerSession& s) { s.SetMuted(kHand, true); }, muted(true), 1, true},
      {"mute on again", [](TMixerSession& s) { s.SetMuted(kHand, true); }, unchanged, 0, false},
      {"mute toggled", [](TMixerSession& s) { s.ToggleMute(kHand); }, muted(false), 1, true},
      {"the program again", [](TMixerSession& s) { s.ReloadProgram(kHand); }, unchanged, 1, false},
  };
  TMixerState expected = StartedState();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    c.Act(FSession);
    // The expected state grows from its own previous value, never from the session's, so a wrong
    // step shows up here and cannot slip into later expectations.
    c.Expect(expected);
    const TBoardState& board = Board();
    EXPECT_EQ(board.ErrorCount, 0u);
    EXPECT_EQ(board.CommandFrames, c.Frames);
    EXPECT_EQ(board.Coefficients, BoardCoefficients(expected)) << "the board holds the state the action leaves";
    EXPECT_EQ(FSession.State(), expected);
    const std::vector<TMixerStep> sent = TakeSent();
    ASSERT_EQ(sent.size(), c.Told ? 1u : 0u);
    if (c.Told) {
      EXPECT_EQ(sent[0].State, expected);
    }
  }
  // BoardCoefficients leaves the mute out, so it is checked here: on, on again and toggled must
  // end at false. An empty optional, as before the first mute frame, would fail too.
  EXPECT_EQ(FModel.State().Muted, false);
  // The reload sends one frame but no Sent; its notice is ProgramReloaded, with the id of the
  // surface that asked.
  EXPECT_EQ(FReloads, std::vector<TSurfaceId>{kHand});
}

TEST_F(MixerSessionTest, EachStepNamesWhoAskedForEachPart) {
  Started();
  FSession.MoveFader(2, TMixerOutput::Ch4, 300);
  FSession.ChooseMonitorSource(3, kMonitorSourceCh1);
  FSession.ToggleMute(4);
  const std::vector<TMixerStep> sent = TakeSent();
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0].FaderFrom, (std::array<TSurfaceId, 6>{-1, -1, -1, 2, -1, -1}));
  EXPECT_EQ(sent[0].MonitorSourceFrom, kUntouched);
  EXPECT_EQ(sent[1].FaderFrom, (std::array<TSurfaceId, 6>{-1, -1, -1, -1, -1, -1}));
  EXPECT_EQ(sent[1].MonitorSourceFrom, 3);
  EXPECT_EQ(sent[2].MutedFrom, 4);
  EXPECT_EQ(sent[2].MonitorSourceFrom, kUntouched);
  EXPECT_TRUE(sent[2].State.Muted);
}

TEST_F(MixerSessionTest, SceneSendsARoundPerMovedFaderThenTheSourceThenTheMute) {
  Started();
  constexpr TSurfaceId kScene = 5;
  // The target differs from the session's state in four parts: two faders, the source and the
  // mute. Faders that already stand where the target has them get no round, which gives 3 * 24 + 1
  // = 73 frames.
  TMixerState target = StartedState();
  target.Position(TMixerOutput::Ch1) = 0;
  target.Position(TMixerOutput::Sum) = 700;
  target.MonitorSource = kMonitorSourceCh2;
  target.Muted = true;
  FSession.ApplyState(kScene, target);
  const TBoardState& board = Board();
  EXPECT_EQ(board.CommandFrames, 3 * kRoundFrames + 1);
  EXPECT_EQ(board.Coefficients, BoardCoefficients(target));
  EXPECT_EQ(board.Muted, true);
  const std::vector<TMixerStep> sent = TakeSent();
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(sent[0].FaderFrom[0], kScene);
  EXPECT_EQ(sent[0].State.Position(TMixerOutput::Sum), kStartupPosition) << "the sum not yet moved";
  EXPECT_EQ(sent[1].FaderFrom[4], kScene);
  EXPECT_EQ(sent[1].FaderFrom[0], kUntouched);
  EXPECT_EQ(sent[1].State.Position(TMixerOutput::Ch1), 0) << "each round with the faders before it moved";
  EXPECT_EQ(sent[2].MonitorSourceFrom, kScene);
  EXPECT_EQ(sent[2].State.MonitorSource, kMonitorSourceCh2);
  EXPECT_EQ(sent[3].MutedFrom, kScene);
  EXPECT_EQ(sent[3].State, target);

  // The same scene again moves nothing; one without a source ends in a round.
  FSession.ApplyState(kScene, target);
  EXPECT_EQ(Board().CommandFrames, 0u);
  target.MonitorSource = kMonitorSourceNone;
  FSession.ApplyState(kScene, target);
  EXPECT_EQ(Board().CommandFrames, kRoundFrames);
  EXPECT_EQ(FModel.State().Coefficients, BoardCoefficients(target));
}

TEST_F(MixerSessionTest, OfferedPositionsWaitForTheLineAndGoOutInOneRound) {
  Started();
  constexpr TSurfaceId kMidi = 1, kWeb = 2, kWindow = 3;
  // The line is free: an offer goes out at once.
  FSession.OfferFader(kMidi, TMixerOutput::Ch1, 100);
  EXPECT_EQ(Board().CommandFrames, kRoundFrames);
  ASSERT_EQ(TakeSent().size(), 1u);
  // Within that round's time on the line, offers wait, the last per fader.
  FNow += 10ms;
  FSession.OfferFader(kMidi, TMixerOutput::Ch1, 150);
  FSession.OfferFader(kMidi, TMixerOutput::Ch1, 200);
  FSession.OfferFader(kWeb, TMixerOutput::Ch3, 300);
  EXPECT_EQ(FSession.PendingPosition(TMixerOutput::Ch1), 200);
  EXPECT_EQ(FSession.PendingPosition(TMixerOutput::Ch2), std::nullopt);
  // Lets real time pass and timers fire while FNow stands still. The offers must stay, since the
  // session goes by the line's clock and not by a timer having run out.
  QTest::qWait(30);
  EXPECT_EQ(Board().CommandFrames, 0u) << "the line's clock has not moved on";
  // With the 10 ms before, this makes the 25 ms that the first round holds the line.
  FNow += 15ms;
  // The pending offers go out from the event loop, so the test has to run it; 5000 ms is a
  // ceiling, not a fixed wait.
  ASSERT_TRUE(QTest::qWaitFor([this] { return !FSent.empty(); }, 5000));
  EXPECT_EQ(Board().CommandFrames, kRoundFrames) << "one round for all that was pending";
  std::vector<TMixerStep> sent = TakeSent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].FaderFrom, (std::array<TSurfaceId, 6>{kMidi, -1, kWeb, -1, -1, -1}));
  EXPECT_EQ(sent[0].State.Position(TMixerOutput::Ch1), 200);
  EXPECT_EQ(sent[0].State.Position(TMixerOutput::Ch3), 300);
  EXPECT_EQ(FSession.PendingPosition(TMixerOutput::Ch1), std::nullopt);

  // A window's round counts as line time too; and it replaces what was
  // offered for its fader before it.
  FNow += 1s;
  FSession.MoveFader(kWindow, TMixerOutput::Ch2, 400);
  FSession.OfferFader(kMidi, TMixerOutput::Ch2, 900);
  FSession.OfferFader(kMidi, TMixerOutput::Ch4, 800);
  EXPECT_EQ(Board().CommandFrames, kRoundFrames) << "only the window's round";
  // A move does not queue: it goes out although the line is still busy with the round before. It
  // also discards the waiting offer of 900 for Ch2, which would otherwise go out later and undo
  // 410; the offer for Ch4 stays.
  FSession.MoveFader(kWindow, TMixerOutput::Ch2, 410);
  // The two window rounds were sent at the same clock time and take 25 ms each, so the line is
  // free 50 ms on.
  FNow += 50ms;
  ASSERT_TRUE(QTest::qWaitFor([this] { return FSent.size() == 3; }, 5000));
  sent = TakeSent();
  EXPECT_EQ(sent[2].FaderFrom, (std::array<TSurfaceId, 6>{-1, -1, -1, kMidi, -1, -1}));
  EXPECT_EQ(FSession.State().Position(TMixerOutput::Ch2), 410) << "the older offer did not undo the window's move";
  EXPECT_EQ(FSession.State().Position(TMixerOutput::Ch4), 800);
}

TEST_F(MixerSessionTest, ASlowSurfaceHoldsBackNeitherTheOthersNorTheLine) {
  Started();
  // A surface that only queues what it is told (a client that takes nothing
  // until its thread runs again), and one that follows at once.
  std::vector<TMixerStep> stalledQueue;
  // The queued connection below needs a receiver object: its calls wait for that object's thread
  // to run its event loop, which this test does not do before qWaitFor.
  QObject stalled;
  QObject::connect(&FSession, &TMixerSession::Sent, &stalled,
                   [&](const TMixerStep& Step) { stalledQueue.push_back(Step); }, Qt::QueuedConnection);
  TMixerState followed;
  const TSurfaceId follower = FSession.AddSurface();
  // Connected directly, this runs inside MoveFader, so followed is up to date as soon as the call
  // returns. The follower skips faders it moved itself and takes over the rest, here all of them,
  // as the moves come from surface 7.
  QObject::connect(&FSession, &TMixerSession::Sent, [&](const TMixerStep& Step) {
    for (std::size_t fader = 0; fader < kMixerOutputCount; ++fader)
      if (Step.FaderFrom[fader] != follower) followed.Positions[fader] = Step.State.Positions[fader];
  });
  // Ten rounds: what the pseudo-terminal holds before the test reads it.
  for (int position = 100; position <= 1000; position += 100) FSession.MoveFader(7, TMixerOutput::Ch1, position);
  EXPECT_EQ(Board().CommandFrames, 10 * kRoundFrames);
  EXPECT_EQ(followed.Position(TMixerOutput::Ch1), 1000);
  EXPECT_EQ(stalledQueue.size(), 0u) << "nothing waited for the stalled surface";
  // Its queue, taken later, holds every step in order.
  ASSERT_TRUE(QTest::qWaitFor([&] { return stalledQueue.size() == 10; }, 5000));
  EXPECT_EQ(stalledQueue.back().State.Position(TMixerOutput::Ch1), 1000);
  EXPECT_EQ(stalledQueue.front().State.Position(TMixerOutput::Ch1), 100);
}

TEST_F(MixerSessionTest, ALinkThatFailsToOpenIsNoBoardWithItsReason) {
  QString error;
  EXPECT_FALSE(FSession.Open(2, error)) << "COM2 has no device";
  EXPECT_NE(error.indexOf("COM2"), -1) << error.toStdString();
  ASSERT_EQ(FLinks.size(), 1u);
  EXPECT_EQ(FLinks[0].Kind, TLinkState::TKind::NoBoard);
  EXPECT_EQ(FLinks[0].PortNumber, 2);
  EXPECT_EQ(FLinks[0].Reason, error);
  EXPECT_EQ(FSession.Link(), FLinks[0]);
  EXPECT_FALSE(FSession.Open(0, error));
  EXPECT_FALSE(error.isEmpty());
  // Without a port the actions go on; nothing is sent.
  FSession.RunStartup();
  EXPECT_EQ(FSession.State().Position(TMixerOutput::Mon), kStartupPosition);
  EXPECT_EQ(TakeSent().size(), 7u);
  // FLine is the far end of COM1, which SetUp opened: the port that was in use before gets nothing
  // either.
  EXPECT_EQ(Board().CommandFrames, 0u);
}

TEST_F(MixerSessionTest, ALostBoardIsToldAndAnotherPortTakesTheStateAsItStands) {
  Started();
  ASSERT_EQ(FSession.Link().Kind, TLinkState::TKind::Open);
  FSession.SetMuted(1, true);
  FSession.MoveFader(1, TMixerOutput::Ch3, 250);
  Board();
  FLine.CloseFarEnd();
  FSession.MoveFader(1, TMixerOutput::Ch3, 260);
  ASSERT_TRUE(QTest::qWaitFor([this] { return !FLinks.empty(); }, 5000));
  ASSERT_EQ(FLinks.size(), 1u);
  EXPECT_EQ(FLinks[0].Kind, TLinkState::TKind::Lost);
  EXPECT_EQ(FLinks[0].PortNumber, 1);
  EXPECT_NE(FLinks[0].Reason.indexOf("COM1"), -1) << FLinks[0].Reason.toStdString();
  EXPECT_EQ(FSession.State().Position(TMixerOutput::Ch3), 260) << "the state goes on without a board";
  TakeSent();

  QString error;
  ASSERT_TRUE(FSession.Reconnect(3, error)) << error.toStdString();
  EXPECT_EQ(FLinks.back(), (TLinkState{TLinkState::TKind::Open, 3, {}}));
  // A model of its own, with nothing carried over from the first board, so what it holds must have
  // come over COM3.
  TBoardModel spare;
  spare.Feed(FSpare.ReadAllWritten());
  const TBoardState& board = spare.State();
  EXPECT_EQ(board.ErrorCount, 0u);
  EXPECT_EQ(board.CodecFrames, 2u);
  // That is 26 frames against the start-up's 169: a single round carries all positions as they
  // stand, and the faders are not brought in one by one again.
  EXPECT_EQ(board.CommandFrames, 1 + kRoundFrames + 1) << "the program, one round, the mute";
  EXPECT_TRUE(board.Program.has_value());
  TMixerState expected = StartedState();
  expected.Muted = true;
  expected.Position(TMixerOutput::Ch3) = 260;
  EXPECT_EQ(board.Coefficients, BoardCoefficients(expected));
  EXPECT_EQ(board.Muted, true);
  EXPECT_EQ(FSession.State(), expected);
  const std::vector<TMixerStep> sent = TakeSent();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].State, expected);
}

TEST_F(MixerSessionTest, TheSceneInUseIsToldWhenTheStateLeavesItAndComesBack) {
  Started();
  EXPECT_EQ(FSession.SceneName(), "");
  EXPECT_FALSE(FSession.SceneModified());
  // The second argument is the state to compare with later; passing the current one starts the
  // scene unmodified.
  FSession.UseScene("live.vq", FSession.State());
  EXPECT_EQ(FSceneChanges, 1);
  EXPECT_EQ(FSession.SceneName(), "live.vq");
  EXPECT_FALSE(FSession.SceneModified());
  FSession.MoveFader(1, TMixerOutput::Ch1, 10);
  EXPECT_TRUE(FSession.SceneModified());
  EXPECT_EQ(FSceneChanges, 2);
  FSession.MoveFader(1, TMixerOutput::Ch1, 20);
  FSession.ToggleMute(1);
  EXPECT_EQ(FSceneChanges, 2) << "still modified: nothing new to tell";
  FSession.ToggleMute(1);
  // The mute is back already, but Ch1 still stands at 20 until this move makes the state equal to
  // the scene's. So modified must follow from a comparison, not from a move having happened. The
  // count goes to 1 at UseScene, 2 on leaving and 3 on the return.
  FSession.MoveFader(1, TMixerOutput::Ch1, kStartupPosition);
  EXPECT_FALSE(FSession.SceneModified());
  EXPECT_EQ(FSceneChanges, 3);
}

}  // namespace
}  // namespace velquor::test
