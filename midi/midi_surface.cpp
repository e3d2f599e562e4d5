#include "midi/midi_surface.h"

#include <chrono>

#include "midi/mackie_map.h"
#include "midi/midi_message.h"
#include "midi/position_law.h"

namespace {

using namespace std::chrono_literals;

// Messages that may wait for the user-interface thread; a fader box sends a
// few hundred a second, so this holds seconds of a stalled window.
constexpr std::size_t kInboxCapacity = 4096;
constexpr auto kWatchInterval = 1s;

QString Quoted(const std::string& Name) { return QStringLiteral("\"%1\"").arg(QString::fromStdString(Name)); }

}  // namespace

TMidiSurface::TMidiSurface(TMixerSession& Session, QObject* Parent)
    : QObject(Parent),
      FSession(Session),
      FSurface(Session.AddSurface()),
      FJackWatch([this] { QMetaObject::invokeMethod(this, [this] { JackServerGone(); }, Qt::QueuedConnection); }) {
  FInbox = std::make_shared<TMidiInbox>(kInboxCapacity, [this] {
    QMetaObject::invokeMethod(this, [this] { Drain(); }, Qt::QueuedConnection);
  });
  connect(&FSession, &TMixerSession::Sent, this, [this](const TMixerStep& Step) { Follow(Step); });
  FWatchTimer.setInterval(kWatchInterval);
  connect(&FWatchTimer, &QTimer::timeout, this, [this] { Watch(); });
}

TMidiSurface::~TMidiSurface() { Disconnect(); }

bool TMidiSurface::Connect(const TMidiSetup& Setup, QString& Error) {
  Disconnect();
  FSetup = Setup;
  ResetReaders();
  QString inError;
  QString outError;
  JackReady();
  const bool inOk = FSetup.Input.empty() || OpenInput(inError);
  const bool outOk = FSetup.Output.empty() || OpenOutput(outError);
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
  FIn.Close();
  FOut.Close();
  FJackWatch.Stop();
  FInbox->TakeAll();
  FSetup.Input.clear();
  FSetup.Output.clear();
  FInLost = FOutLost = false;
  FTouch.Clear();
  FShown.ForgetAll();
  CancelLearn();
}

QString TMidiSurface::InputName() const { return QString::fromStdString(FIn.PortName()); }
QString TMidiSurface::OutputName() const { return QString::fromStdString(FOut.PortName()); }

bool TMidiSurface::OpenInput(QString& Error) {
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

void TMidiSurface::ResetReaders() {
  for (int index = 0; index < kMixerControlCount; ++index) {
    FReaders[index].reset();
    if (FSetup.Learned[index]) FReaders[index].emplace(*FSetup.Learned[index]);
  }
  for (int index = 0; index < kMixerFaderCount; ++index)
    FTakeover[index] = TSoftTakeover(FReaders[index] ? FReaders[index]->Tolerance() : 0);
  // Other controls may carry the motors now.
  FShown.ForgetAll();
}

void TMidiSurface::Send(const std::string& Bytes) {
  if (!Bytes.empty()) FOut.Send(Bytes);
}

void TMidiSurface::ShowMixer() {
  FShown.ForgetAll();
  if (!FOut.IsOpen()) return;
  const TMixerState& picture = FSession.State();
  if (FSetup.Mode == TMidiMode::Mackie) {
    Send(mackie::SurfaceBytes(picture));
    FShown.ShowAll(picture);
    return;
  }
  for (int index = 0; index < kMixerFaderCount; ++index) ShowFader(FaderAt(index), picture.Positions[index]);
}

void TMidiSurface::ShowFader(TMixerControl Fader, int Position) {
  if (!FOut.IsOpen() || !FTouch.MayMove(Fader)) return;
  const int index = FaderIndex(Fader);
  const bool motor = FSetup.Mode == TMidiMode::Mackie || (FReaders[index] && FReaders[index]->HasMotor());
  if (!motor || !FShown.Show(Fader, Position)) return;
  if (FSetup.Mode == TMidiMode::Mackie)
    Send(mackie::FaderBytes(Fader, Position));
  else
    Send(PitchBendBytes(FReaders[index]->Control().Channel, FourteenBitOfPosition(Position)));
}

int TMidiSurface::FaderPosition(TMixerControl Fader) const {
  const std::optional<int> pending = FSession.PendingPosition(OutputOf(Fader));
  return pending ? *pending : FSession.State().Positions[FaderIndex(Fader)];
}

void TMidiSurface::Follow(const TMixerStep& Step) {
  for (int index = 0; index < kMixerFaderCount; ++index) {
    const TMixerControl fader = FaderAt(index);
    const TSurfaceId from = Step.FaderFrom[index];
    const int position = Step.State.Positions[index];
    if (from == FSurface) {
      // The device's fader is where the hand left it.
      FShown.HandMoved(fader, position);
      continue;
    }
    if (from != kUntouched) FTakeover[index].LetGo();
    ShowFader(fader, position);
  }
  // The LEDs show the state whoever changed it: the device lights none by itself.
  if (FSetup.Mode != TMidiMode::Mackie || !FOut.IsOpen()) return;
  if (FShown.ShowMonitorSource(Step.State.MonitorSource)) {
    std::string bytes;
    for (int source = 1; source <= kMonitorSourceCount; ++source)
      bytes += mackie::SelectLedBytes(source, source == Step.State.MonitorSource);
    Send(bytes);
  }
  if (FShown.ShowMuted(Step.State.Muted)) Send(mackie::MuteLedBytes(Step.State.Muted));
}

void TMidiSurface::PressButton(TMixerControl Button) {
  if (Button == TMixerControl::Mute)
    FSession.ToggleMute(FSurface);
  else if (Button == TMixerControl::Reset)
    FSession.ReloadProgram(FSurface);
  else if (const int source = MonitorSourceOf(Button))
    FSession.ChooseMonitorSource(FSurface, source);
}

void TMidiSurface::Drain() {
  for (const std::string& bytes : FInbox->TakeAll()) Read(bytes);
}

void TMidiSurface::Read(const std::string& Bytes) {
  ++FReceived;
  const TMidiMessage message =
      ReadMidiMessage(reinterpret_cast<const unsigned char*>(Bytes.data()), Bytes.size());
  if (message.Kind == TMidiKind::Other) return;
  if (FLearning) {
    if (const std::optional<TLearnedControl> learned = FLearner->Feed(message)) {
      const TMixerControl control = *FLearning;
      CancelLearn();
      // One hardware control drives one mixer control.
      for (auto& entry : FSetup.Learned)
        if (entry == learned) entry.reset();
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
      // Where the hand takes it is not known here.
      FShown.Forget(action.Fader);
      break;
    case mackie::TAction::Release:
      // The fader gets the position that the mixer will hold once what is
      // pending has gone out.
      if (FTouch.Release(action.Fader)) ShowFader(action.Fader, FaderPosition(action.Fader));
      break;
    case mackie::TAction::SelectMonitor:
      PressButton(MonitorButton(action.Source));
      break;
    case mackie::TAction::ToggleMute:
      PressButton(TMixerControl::Mute);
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
      PressButton(control);
      continue;
    }
    if (!FReaders[index]->HasMotor() && !FTakeover[index].Follow(*value, FaderPosition(control))) continue;
    Offer(control, *value);
  }
}

void TMidiSurface::Offer(TMixerControl Fader, int Position) { FSession.OfferFader(FSurface, OutputOf(Fader), Position); }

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
    FTouch.Clear();
    FShown.ForgetAll();
    emit Lost(message + " The mixer goes on and takes it again when it comes back.");
    return;
  }
  // Without a JACK server no port can be had (and trying would make clients).
  if (FSetup.Api == TMidiApi::Jack && !JackReady()) return;
  QString retaken;
  QString ignored;
  if (FInLost && OpenInput(ignored)) {
    FInLost = false;
    retaken = QStringLiteral("The MIDI input port %1 is back and taken again.").arg(Quoted(FIn.PortName()));
  }
  if (FOutLost && OpenOutput(ignored)) {
    FOutLost = false;
    retaken += (retaken.isEmpty() ? "" : " ") + QStringLiteral("The MIDI output port %1 is back and taken again.").arg(Quoted(FOut.PortName()));
  }
  if (!retaken.isEmpty()) {
    ResetReaders();
    ShowMixer();
    emit Retaken(retaken);
  }
}

bool TMidiSurface::JackReady() {
  if (FSetup.Api != TMidiApi::Jack) return true;
  return FJackWatch.Running() || FJackWatch.Start();
}

void TMidiSurface::JackServerGone() {
  // Let go of every JACK client now, while no server runs.
  FJackWatch.Stop();
  if (FSetup.Api != TMidiApi::Jack) return;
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
  FShown.ForgetAll();
  if (hadPorts)
    emit Lost("The JACK server went away, and with it the MIDI ports. The mixer goes on and takes them again "
              "when the server is back.");
}
