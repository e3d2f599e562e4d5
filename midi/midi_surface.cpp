/*
 * Turns incoming MIDI into mixer calls and mixer changes into MIDI feedback. Input goes from the
 * port callback through FInbox, Drain and Read to the reader for the mode; from there faders pass
 * through Offer and Flush, while buttons go straight to PressButton. FSetup names the wanted
 * ports, and FInLost and FOutLost mark those that Watch should try to open again. FReaders and
 * FTakeover are derived from FSetup.Learned, so ResetReaders has to follow a change to it.
 */
#include "midi/midi_surface.h"

#include <chrono>

#include "midi/mackie_map.h"
#include "midi/midi_message.h"
#include "midi/position_law.h"

namespace {

using namespace std::chrono_literals;

// One round of coefficients on the line: 288 bytes at 115200 baud, ten bit
// times a byte.
constexpr auto kRoundTime = 25ms;
// Messages that may wait for the user-interface thread; a fader box sends a
// few hundred a second, so this holds seconds of a stalled window.
constexpr std::size_t kInboxCapacity = 4096;
constexpr auto kWatchInterval = 1s;

QString Quoted(const std::string& Name) { return QStringLiteral("\"%1\"").arg(QString::fromStdString(Name)); }

}  // namespace

// Both callbacks only queue a call. JackServerGone stops the watch, so it must run from the event
// loop and not inside the watch's own callback.
TMidiSurface::TMidiSurface(TMidiMixer& Mixer, QObject* Parent)
    : QObject(Parent),
      FMixer(Mixer),
      FCoalescer(kRoundTime),
      FJackWatch([this] { QMetaObject::invokeMethod(this, [this] { JackServerGone(); }, Qt::QueuedConnection); }) {
  FInbox = std::make_shared<TMidiInbox>(kInboxCapacity, [this] {
    QMetaObject::invokeMethod(this, [this] { Drain(); }, Qt::QueuedConnection);
  });
  FFlushTimer.setSingleShot(true);
  FFlushTimer.setTimerType(Qt::PreciseTimer);
  connect(&FFlushTimer, &QTimer::timeout, this, [this] { Flush(); });
  FWatchTimer.setInterval(kWatchInterval);
  connect(&FWatchTimer, &QTimer::timeout, this, [this] { Watch(); });
}

// Closes the ports while the inbox and the other members that their messages lead to still exist.
TMidiSurface::~TMidiSurface() { Disconnect(); }

bool TMidiSurface::Connect(const TMidiSetup& Setup, QString& Error) {
  Disconnect();
  FSetup = Setup;
  ResetReaders();
  QString inError;
  QString outError;
  // Comes after FSetup is set, because it looks at the API chosen there. The result is not needed:
  // a port that cannot be opened is marked lost below.
  JackReady();
  const bool inOk = FSetup.Input.empty() || OpenInput(inError);
  const bool outOk = FSetup.Output.empty() || OpenOutput(outError);
  // A port without a name counts as opened and is never retried. One that failed is marked lost at
  // once, so Watch opens it later without first emitting Lost.
  FInLost = !inOk;
  FOutLost = !outOk;
  Error = inError;
  if (!outError.isEmpty()) Error += (Error.isEmpty() ? "" : "\n") + outError;
  if (FSetup.Active()) FWatchTimer.start();
  ShowMixer();
  return inOk && outOk;
}

void TMidiSurface::Disconnect() {
  FWatchTimer.stop();
  FFlushTimer.stop();
  FIn.Close();
  FOut.Close();
  FJackWatch.Stop();
  // Throws away what arrived before the ports closed; otherwise a Drain already queued would apply
  // old messages to the next set-up.
  FInbox->TakeAll();
  // Only the port names go, which makes the set-up inactive. The API, mode and learned controls
  // stay, so LearnedFor still answers while disconnected.
  FSetup.Input.clear();
  FSetup.Output.clear();
  FInLost = FOutLost = false;
  FTouch.Clear();
  CancelLearn();
}

QString TMidiSurface::InputName() const { return QString::fromStdString(FIn.PortName()); }
QString TMidiSurface::OutputName() const { return QString::fromStdString(FOut.PortName()); }

bool TMidiSurface::OpenInput(QString& Error) {
  // The callback holds the inbox weakly, so a message that comes after the inbox is gone is
  // dropped.
  std::weak_ptr<TMidiInbox> inbox = FInbox;
  std::string error;
  const bool ok = FIn.Open(
      FSetup.Api, FSetup.Input,
      [inbox](const unsigned char* Data, std::size_t Size) {
        if (auto box = inbox.lock()) box->Post(Data, Size);
      },
      error);
  if (!ok) Error = QStringLiteral("MIDI input %1: %2").arg(Quoted(FSetup.Input), QString::fromStdString(error));
  return ok;
}

bool TMidiSurface::OpenOutput(QString& Error) {
  std::string error;
  const bool ok = FOut.Open(FSetup.Api, FSetup.Output, error);
  if (!ok) Error = QStringLiteral("MIDI output %1: %2").arg(Quoted(FSetup.Output), QString::fromStdString(error));
  return ok;
}

// Rebuilds all readers, even when one entry changed. Takeover starts afresh as well, so each
// control without a motor has to reach its fader again before it has an effect.
void TMidiSurface::ResetReaders() {
  for (int index = 0; index < kMixerControlCount; ++index) {
    FReaders[index].reset();
    if (FSetup.Learned[index]) FReaders[index].emplace(*FSetup.Learned[index]);
  }
  for (int index = 0; index < kMixerFaderCount; ++index)
    FTakeover[index] = TSoftTakeover(FReaders[index] ? FReaders[index]->Tolerance() : 0);
}

void TMidiSurface::Send(const std::string& Bytes) {
  if (!Bytes.empty()) FOut.Send(Bytes);
}

void TMidiSurface::ShowMixer() {
  if (!FOut.IsOpen()) return;
  const TMixerState picture = FMixer.Picture();
  if (FSetup.Mode == TMidiMode::Mackie) {
    Send(mackie::SurfaceBytes(picture));
    return;
  }
  // In learned mode only faders whose control has a motor can be shown anything; no LED bytes are
  // sent.
  for (int index = 0; index < kMixerFaderCount; ++index)
    if (FReaders[index] && FReaders[index]->HasMotor())
      Send(PitchBendBytes(FReaders[index]->Control().Channel, FourteenBitOfPosition(picture.Positions[index])));
}

void TMidiSurface::Drain() {
  for (const std::string& bytes : FInbox->TakeAll()) Read(bytes);
}

void TMidiSurface::Read(const std::string& Bytes) {
  // Counts before decoding, so messages of kind Other are included.
  ++FReceived;
  const TMidiMessage message =
      ReadMidiMessage(reinterpret_cast<const unsigned char*>(Bytes.data()), Bytes.size());
  if (message.Kind == TMidiKind::Other) return;
  // While a control is being taught, its messages go to the learner alone and move nothing in the
  // mixer.
  if (FLearning) {
    if (const std::optional<TLearnedControl> learned = FLearner->Feed(message)) {
      // Copied first, because CancelLearn empties FLearning.
      const TMixerControl control = *FLearning;
      CancelLearn();
      // One hardware control drives one mixer control.
      for (auto& entry : FSetup.Learned)
        if (entry == learned) entry.reset();
      // Must follow the loop above, which would otherwise clear the new entry too.
      FSetup.Learned[static_cast<int>(control)] = learned;
      ResetReaders();
      emit LearnedChanged();
    }
    return;
  }
  if (FSetup.Mode == TMidiMode::Mackie)
    ReadMackie(message);
  else
    ReadLearned(message);
}

void TMidiSurface::ReadMackie(const TMidiMessage& Message) {
  const mackie::TAction action = mackie::ReadAction(Message);
  switch (action.Kind) {
    case mackie::TAction::Move:
      Offer(action.Fader, action.Position);
      break;
    case mackie::TAction::Touch:
      FTouch.Touch(action.Fader);
      break;
    case mackie::TAction::Release:
      if (FTouch.Release(action.Fader)) {
        // The fader gets the position that the mixer will hold once what is
        // pending has gone out.
        const std::optional<int> pending = FCoalescer.PendingFor(action.Fader);
        // Makes up for moves that FaderMoved held back during the touch. With the mixer at 400 and
        // 300 still waiting in the coalescer, the fader is sent to 300.
        Send(mackie::FaderBytes(action.Fader,
                                pending ? *pending : FMixer.Picture().Positions[FaderIndex(action.Fader)]));
      }
      break;
    case mackie::TAction::SelectMonitor:
      FMixer.PressButton(MonitorButton(action.Source));
      break;
    case mackie::TAction::ToggleMute:
      FMixer.PressButton(TMixerControl::Mute);
      break;
    case mackie::TAction::None:
      break;
  }
}

void TMidiSurface::ReadLearned(const TMidiMessage& Message) {
  for (int index = 0; index < kMixerControlCount; ++index) {
    if (!FReaders[index]) continue;
    const std::optional<int> value = FReaders[index]->Read(Message);
    if (!value) continue;
    const auto control = static_cast<TMixerControl>(index);
    if (!IsFader(control)) {
      FMixer.PressButton(control);
      continue;
    }
    // The control is compared with the position the fader is about to take, not the one it is
    // leaving. Follow is called even while it refuses, since it remembers the last position to
    // notice a pass.
    if (!FReaders[index]->HasMotor()) {
      const std::optional<int> pending = FCoalescer.PendingFor(control);
      const int fader = pending ? *pending : FMixer.Picture().Positions[index];
      if (!FTakeover[index].Follow(*value, fader)) continue;
    }
    Offer(control, *value);
  }
}

void TMidiSurface::Offer(TMixerControl Fader, int Position) {
  FCoalescer.Offer(Fader, Position);
  ScheduleFlush();
}

void TMidiSurface::ScheduleFlush() {
  if (!FCoalescer.Pending()) return;
  const auto wait = FCoalescer.Wait(TMidiCoalescer::TClock::now());
  if (wait == TMidiCoalescer::TClock::duration::zero()) {
    Flush();
    return;
  }
  // A running timer is left alone, so a steady stream of moves cannot keep putting the flush off.
  // The wait is rounded up, 3.2 ms to 4 ms, so that the timer does not fire before the line is
  // free.
  if (!FFlushTimer.isActive())
    FFlushTimer.start(std::chrono::ceil<std::chrono::milliseconds>(wait));
}

void TMidiSurface::Flush() {
  if (!FCoalescer.Pending()) return;
  const auto now = TMidiCoalescer::TClock::now();
  // Another round may have gone out since the timer was started, which makes the wait begin again.
  if (FCoalescer.Wait(now) != TMidiCoalescer::TClock::duration::zero()) {
    ScheduleFlush();
    return;
  }
  FMixer.ApplyFaderPositions(FCoalescer.Take(now));
}

void TMidiSurface::FaderMoved(TMixerControl Fader, int Position) {
  // The window has already sent this round, so pending positions must wait for the line.
  FCoalescer.RoundSent(TMidiCoalescer::TClock::now());
  const int index = FaderIndex(Fader);
  // Done before the check for an open output, since soft takeover matters with an input port
  // alone.
  FTakeover[index].LetGo();
  if (!FOut.IsOpen()) return;
  if (FSetup.Mode == TMidiMode::Mackie) {
    // A touched fader is not driven against the hand; ReadMackie sends its position on release.
    if (FTouch.MayMove(Fader)) Send(mackie::FaderBytes(Fader, Position));
  } else if (FReaders[index] && FReaders[index]->HasMotor()) {
    Send(PitchBendBytes(FReaders[index]->Control().Channel, FourteenBitOfPosition(Position)));
  }
}

void TMidiSurface::RoundSent() { FCoalescer.RoundSent(TMidiCoalescer::TClock::now()); }

void TMidiSurface::MonitorSourceChanged(int Source) {
  if (FSetup.Mode != TMidiMode::Mackie) return;
  std::string bytes;
  // Sends all five LEDs so that the previous source's goes dark. Source 3 lights the third alone,
  // and 0 lights none.
  for (int source = 1; source <= kMonitorSourceCount; ++source) bytes += mackie::SelectLedBytes(source, source == Source);
  Send(bytes);
}

void TMidiSurface::MuteChanged(bool Muted) {
  if (FSetup.Mode == TMidiMode::Mackie) Send(mackie::MuteLedBytes(Muted));
}

// A second call before the first is finished replaces it. The learner is told whether it is to
// find a fader or a button.
void TMidiSurface::Learn(TMixerControl Control) {
  FLearning = Control;
  FLearner.emplace(IsFader(Control));
}

void TMidiSurface::CancelLearn() {
  FLearning.reset();
  FLearner.reset();
}

void TMidiSurface::Forget(TMixerControl Control) {
  FSetup.Learned[static_cast<int>(Control)].reset();
  ResetReaders();
  emit LearnedChanged();
}

std::optional<TLearnedControl> TMidiSurface::LearnedFor(TMixerControl Control) const {
  return FSetup.Learned[static_cast<int>(Control)];
}

std::uint64_t TMidiSurface::DroppedMessages() const { return FInbox->Dropped(); }

// Reports losses first and returns, so reopening is first tried on the next tick. The lost flags
// keep one loss from being reported every second.
void TMidiSurface::Watch() {
  const bool inGone = !FSetup.Input.empty() && !FInLost && !FIn.StillThere();
  const bool outGone = !FSetup.Output.empty() && !FOutLost && !FOut.StillThere();
  if (inGone || outGone) {
    QString message;
    if (inGone) {
      message = QStringLiteral("The MIDI input port %1 went away.").arg(Quoted(FIn.PortName()));
      FIn.Close();
      FInLost = true;
    }
    if (outGone) {
      message += (message.isEmpty() ? "" : " ") +
                 QStringLiteral("The MIDI output port %1 went away.").arg(Quoted(FOut.PortName()));
      FOut.Close();
      FOutLost = true;
    }
    // The release of a fader held at that moment may never arrive, and without this it would still
    // count as touched after the ports return.
    FTouch.Clear();
    emit Lost(message + " The mixer goes on and takes it again when it comes back.");
    return;
  }
  // Without a JACK server no port can be had (and trying would make clients).
  if (FSetup.Api == TMidiApi::Jack && !JackReady()) return;
  bool retaken = false;
  // A failed retry stays silent, because it is the normal case until the port comes back.
  QString ignored;
  if (FInLost && OpenInput(ignored)) {
    FInLost = false;
    retaken = true;
  }
  if (FOutLost && OpenOutput(ignored)) {
    FOutLost = false;
    retaken = true;
  }
  if (retaken) {
    // The controls may have been moved while the port was away, so takeover has to start again.
    ResetReaders();
    ShowMixer();
    emit Retaken(QStringLiteral("MIDI ports taken again."));
  }
}

bool TMidiSurface::JackReady() {
  if (FSetup.Api != TMidiApi::Jack) return true;
  return FJackWatch.Running() || FJackWatch.Start();
}

void TMidiSurface::JackServerGone() {
  // Let go of every JACK client now, while no server runs.
  FJackWatch.Stop();
  // The call was queued, so the set-up may have changed to another API meanwhile; its ports must
  // stay open.
  if (FSetup.Api != TMidiApi::Jack) return;
  // Taken before the ports are closed. It is false when Watch has already reported them gone, and
  // then nothing is emitted twice.
  const bool hadPorts = FIn.IsOpen() || FOut.IsOpen();
  if (FIn.IsOpen()) {
    FIn.Close();
    FInLost = true;
  }
  if (FOut.IsOpen()) {
    FOut.Close();
    FOutLost = true;
  }
  FTouch.Clear();
  if (hadPorts)
    emit Lost("The JACK server went away, and with it the MIDI ports. The mixer goes on and takes them again "
              "when the server is back.");
}
