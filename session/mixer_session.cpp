/*
 * Turns what the surfaces do into writes to the board while FState holds what was last sent. A
 * change to a fader or the monitor source becomes a TMixerStep, a copy of FState with the change
 * and the surface behind it, which SendRound stores, sends and announces; mute takes its own
 * shorter path through SendMute. MoveFader sends at once, whereas OfferFader parks the position in
 * the coalescer until the line is free, with FLineTimer bridging the wait. Both paths end by
 * checking whether the state still matches the scene in use.
 */
#include "session/mixer_session.h"

#include <QTimer>
#include <algorithm>

#include "link/fpga_com_base.h"
#include "link/fpga_velquor.h"
#include "mixer/mixer_commands.h"
#include "platform/port_table.h"
#include "platform/win32_serial.h"
#include "serial/simple232.h"
#include "session/line_coalescer.h"

namespace {

// The port numbers that a COM name can carry.
constexpr int kFirstPort = 1;
constexpr int kLastPort = 255;

bool IsMonitorSource(std::int32_t Source) { return Source >= kMonitorSourceCh1 && Source <= kMonitorSourceMix; }

}  // namespace

TMixerSession::TMixerSession(QObject* Parent)
    : QObject(Parent),
      FComBase(std::make_unique<TFPGACOMBase>()),
      FProcessor(std::make_unique<TFPGAVelquor>(FComBase.get())),
      FCoalescer(std::make_unique<TLineCoalescer>()),
      FLineTimer(std::make_unique<QTimer>()),
      FNow([] { return std::chrono::steady_clock::now(); }) {
  // Told by the port once the event whose write failed has finished.
  FComBase->Port().OnLost = [this](TSimple232*, std::uint8_t Number, unsigned long Reason) { PortLost(Number, Reason); };
  // Single shot, because SendPendingWhenLineFree works out each wait afresh.
  FLineTimer->setSingleShot(true);
  FLineTimer->setTimerType(Qt::PreciseTimer);
  connect(FLineTimer.get(), &QTimer::timeout, this, [this] { SendPending(); });
}

TMixerSession::~TMixerSession() = default;

TSurfaceId TMixerSession::AddSurface() { return FNextSurface++; }

// The line's free time stays as the old clock gave it, so a clock that reads earlier makes offers
// wait longer.
void TMixerSession::SetLineClock(TLineClock Now) { FNow = std::move(Now); }

const TLinkState& TMixerSession::Link() const { return FLink; }

const TMixerState& TMixerSession::State() const { return FState; }

// ---- The link ----

bool TMixerSession::Open(int PortNumber, QString& Error) {
  // Checked before the cast to eight bits, which would turn 257 into 1 and open COM1.
  if (PortNumber < kFirstPort || PortNumber > kLastPort) {
    Error = QStringLiteral("There is no port COM%1: ports are numbered %2 to %3.").arg(PortNumber).arg(kFirstPort).arg(kLastPort);
  } else if (FComBase->Connect(static_cast<std::uint8_t>(PortNumber))) {
    SetLink({TLinkState::TKind::Open, PortNumber, {}});
    return true;
  } else {
    Error = QString::fromStdString(platform::DescribeOpenFailure(PortNumber, win32::GetLastError()));
  }
  SetLink({TLinkState::TKind::NoBoard, PortNumber, Error});
  return false;
}

void TMixerSession::SendCodecsAndProgram() {
  FProcessor->SetAddress(mixer::kProcessorAddress);
  FProcessor->InitCodecs();
  mixer::LoadMixerProgram(*FProcessor);
}

// Each pass builds on the FState that the previous SendRound stored, so the faders reach
// kStartupPosition one round at a time. The closing round repeats the full state and names no
// surface.
void TMixerSession::RunStartup() {
  SendCodecsAndProgram();
  for (TMixerOutput output : kMixerOutputs) SendRound(FaderStep(kSessionItself, output, kStartupPosition));
  TMixerStep last;
  last.State = FState;
  SendRound(last);
}

bool TMixerSession::Reconnect(int PortNumber, QString& Error) {
  if (!Open(PortNumber, Error)) return false;
  // The board gets codecs and program before the coefficients of the kept FState. Mute is not left
  // to the round: it follows as its own command, and only when it is on.
  SendCodecsAndProgram();
  TMixerStep round;
  round.State = FState;
  SendRound(round);
  if (FState.Muted) SendMute(kSessionItself, true);
  return true;
}

void TMixerSession::SetLink(TLinkState Link) {
  // Stored before the signal, so a slot that calls Link() sees the new state.
  FLink = std::move(Link);
  emit LinkChanged(FLink);
}

void TMixerSession::PortLost(int PortNumber, unsigned long Reason) {
  // A loss told after another port was opened is that of the port before.
  if (FComBase->Port().IsOpen()) return;
  SetLink({TLinkState::TKind::Lost, PortNumber,
           QString::fromStdString(platform::DescribeLostPort(PortNumber, Reason))});
}

// ---- What a hand did ----

TMixerStep TMixerSession::FaderStep(TSurfaceId From, TMixerOutput Output, int Position) const {
  TMixerStep step;
  step.State = FState;
  step.State.Position(Output) = std::clamp(Position, kSliderPositionMin, kSliderPositionMax);
  step.FaderFrom[static_cast<std::size_t>(Output)] = From;
  return step;
}

void TMixerSession::SendRound(TMixerStep Step) {
  // The round has the line from its first byte on.
  const auto start = FNow();
  // Set before Sent is emitted, so that slots reading State() and the scene check see the new
  // values.
  FState = Step.State;
  mixer::SendAllCoefficients(*FProcessor, FState);
  // Counted from the start because the writes block: if they took 10 ms on a free line, 15 of the
  // 25 ms remain, not another 25.
  FCoalescer->RoundSent(start);
  emit Sent(Step);
  TellSceneModified();
}

void TMixerSession::MoveFader(TSurfaceId From, TMixerOutput Output, int Position) {
  // What another surface offered before this move is older than it.
  FCoalescer->Drop(Output);
  SendRound(FaderStep(From, Output, Position));
}

void TMixerSession::OfferFader(TSurfaceId From, TMixerOutput Output, int Position) {
  // Clamped here because SendPending copies the position into the state unchecked, and
  // PendingPosition reports it as stored.
  FCoalescer->Offer(Output, std::clamp(Position, kSliderPositionMin, kSliderPositionMax), From);
  SendPendingWhenLineFree();
}

std::optional<int> TMixerSession::PendingPosition(TMixerOutput Output) const {
  const std::optional<TLineCoalescer::TOffer> offer = FCoalescer->PendingFor(Output);
  return offer ? std::optional<int>(offer->Position) : std::nullopt;
}

void TMixerSession::SendPendingWhenLineFree() {
  if (!FCoalescer->Pending()) return;
  const auto wait = FCoalescer->Wait(FNow());
  if (wait == TLineCoalescer::TClock::duration::zero()) {
    SendPending();
    return;
  }
  // Rounded up, since 12.3 ms cut to 12 would fire before the line is free. A timer already
  // running is kept; later offers join its round.
  if (!FLineTimer->isActive()) FLineTimer->start(std::chrono::ceil<std::chrono::milliseconds>(wait));
}

void TMixerSession::SendPending() {
  if (!FCoalescer->Pending()) return;
  // A round sent while the timer ran moves the free time on. With the line free at 25 ms, a
  // MoveFader at 15 makes it 50, so the timer firing at 25 has to wait again.
  if (FCoalescer->Wait(FNow()) != TLineCoalescer::TClock::duration::zero()) {
    SendPendingWhenLineFree();
    return;
  }
  TMixerStep step;
  step.State = FState;
  // Taken before sending, so an offer made from a slot of Sent stays pending for the next round
  // instead of being cleared with this one.
  const TLineCoalescer::TPending taken = FCoalescer->Take();
  for (std::size_t index = 0; index < taken.size(); ++index) {
    if (!taken[index]) continue;
    step.State.Positions[index] = taken[index]->Position;
    step.FaderFrom[index] = taken[index]->From;
  }
  SendRound(step);
}

void TMixerSession::ChooseMonitorSource(TSurfaceId From, std::int32_t Source) {
  if (!IsMonitorSource(Source) || Source == FState.MonitorSource) return;
  SendMonitorSource(From, Source);
}

void TMixerSession::SendMonitorSource(TSurfaceId From, std::int32_t Source) {
  // Takes the source unchecked: ApplyState passes kMonitorSourceNone through here when a scene has
  // no source.
  TMixerStep step;
  step.State = FState;
  step.State.MonitorSource = Source;
  step.MonitorSourceFrom = From;
  SendRound(step);
}

void TMixerSession::SetMuted(TSurfaceId From, bool Muted) {
  if (Muted != FState.Muted) SendMute(From, Muted);
}

void TMixerSession::ToggleMute(TSurfaceId From) { SendMute(From, !FState.Muted); }

void TMixerSession::SendMute(TSurfaceId From, bool Muted) {
  // Sends even when nothing changes, because Reconnect repeats a mute that FState already holds;
  // SetMuted does the comparing. No round is counted, so waiting offers are not delayed.
  FState.Muted = Muted;
  FProcessor->SetMute(Muted);
  TMixerStep step;
  step.State = FState;
  step.MutedFrom = From;
  emit Sent(step);
  TellSceneModified();
}

void TMixerSession::ReloadProgram(TSurfaceId From) {
  // FState does not change, so listeners get ProgramReloaded rather than a Sent step.
  mixer::LoadMixerProgram(*FProcessor);
  emit ProgramReloaded(From);
}

void TMixerSession::ApplyState(TSurfaceId From, const TMixerState& Target) {
  for (TMixerOutput output : kMixerOutputs) {
    // Compared after clamping; otherwise a target beyond the range would differ from FState every
    // time and be sent again. Each fader that differs costs a round, so three hold the line for 75
    // ms.
    const int position = std::clamp(Target.Position(output), kSliderPositionMin, kSliderPositionMax);
    if (FState.Position(output) != position) MoveFader(From, output, position);
  }
  // "No source" is a state a scene may hold; anything else that is no source reads as it.
  const std::int32_t source = IsMonitorSource(Target.MonitorSource) ? Target.MonitorSource : kMonitorSourceNone;
  if (source != FState.MonitorSource) SendMonitorSource(From, source);
  SetMuted(From, Target.Muted);
}

// ---- The scene in use ----

void TMixerSession::UseScene(const QString& Name, const TMixerState& Saved) {
  FSceneName = Name;
  FSceneSaved = Saved;
  // Recorded first, so TellSceneModified next speaks up only when the answer flips.
  FSceneModifiedTold = SceneModified();
  emit SceneChanged();
}

QString TMixerSession::SceneName() const { return FSceneSaved ? FSceneName : QString(); }

// Compares whole states, so a fader put back to its saved position makes the scene unmodified
// again. Pending offers do not count until they are sent.
bool TMixerSession::SceneModified() const { return FSceneSaved && *FSceneSaved != FState; }

void TMixerSession::TellSceneModified() {
  const bool modified = SceneModified();
  if (modified == FSceneModifiedTold) return;
  FSceneModifiedTold = modified;
  emit SceneChanged();
}
