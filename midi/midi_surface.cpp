/*
 * Joins the MIDI ports to the mixer session in both directions. Bytes from an input go into an
 * inbox, and a queued call drains it on this object's thread, where they teach a control or become
 * offers and button presses to the session. The session's steps come back through Follow, which
 * updates motors, lights and display. What the device was last sent is remembered, so that only
 * changes go out, and it must be forgotten whenever the device may show something else. A timer
 * looks for ports that went away and opens them again, while the set-up keeps the names wanted.
 */
#include "midi/midi_surface.h"

#include <QLocale>
#include <QStringList>
#include <algorithm>
#include <chrono>

#include "midi/mackie_map.h"
#include "midi/midi_message.h"

namespace {

using namespace std::chrono_literals;

// Messages that may wait for the user-interface thread; a fader box sends a
// few hundred a second, so this holds seconds of a stalled window.
constexpr std::size_t kInboxCapacity = 4096;
constexpr auto kWatchInterval = 1s;

QString Quoted(const std::string& Name) { return QStringLiteral("\"%1\"").arg(QString::fromStdString(Name)); }

// Why Fragment was not taken, and what to do: when the API answers and no
// port's name contains Fragment, the ports that it has now.
QString OpenError(const char* Direction, const std::string& Fragment, const std::vector<std::string>& Names,
                  bool Listed, const std::string& Error) {
  QString text = QStringLiteral("MIDI %1 %2: %3").arg(Direction, Quoted(Fragment), QString::fromStdString(Error));
  // If a name does contain Fragment, the port exists and failed to open for some other reason, so
  // that reason is what the user gets.
  if (!Listed || FindMidiPort(Names, Fragment)) return text + '.';
  QStringList names;
  for (const std::string& name : Names) names << Quoted(name);
  text = QStringLiteral("No MIDI %1 port's name contains %2. ").arg(Direction, Quoted(Fragment));
  text += names.isEmpty() ? QStringLiteral("There are no %1 ports now.").arg(Direction)
                          : QStringLiteral("The %1 ports now: %2.").arg(Direction, names.join(", "));
  return text + " The mixer keeps looking and takes the port when one of that name appears.";
}

}  // namespace

TMidiSurface::TMidiSurface(TMixerSession& Session, QObject* Parent)
    : QObject(Parent),
      FSession(Session),
      FSurface(Session.AddSurface()),
      FJackWatch([this] { QMetaObject::invokeMethod(this, [this] { JackServerGone(); }, Qt::QueuedConnection); }) {
  // The callback only queues Drain, because messages are posted from the MIDI input's side; the
  // session and the shared state here are touched on this object's thread alone.
  FInbox = std::make_shared<TMidiInbox>(kInboxCapacity, [this] {
    QMetaObject::invokeMethod(this, [this] { Drain(); }, Qt::QueuedConnection);
  });
  connect(&FSession, &TMixerSession::Sent, this, [this](const TMixerStep& Step) { Follow(Step); });
  FWatchTimer.setInterval(kWatchInterval);
  connect(&FWatchTimer, &QTimer::timeout, this, [this] { Watch(); });
  FLearnTimer.setSingleShot(true);
  FLearnTimer.setInterval(kLearnTimeout);
  connect(&FLearnTimer, &QTimer::timeout, this, [this] { CancelLearn(); });
  FLcdTimer.setSingleShot(true);
  FLcdTimer.setInterval(kLcdInterval);
  connect(&FLcdTimer, &QTimer::timeout, this, [this] {
    if (FLcdDue) WriteLcd();
  });
}

TMidiSurface::~TMidiSurface() {
  // Whoever listens may be half gone by now.
  blockSignals(true);
  Disconnect();
}

// Moves to a new set-up: sets aside what can stay open, releases the rest, then opens what is
// missing. A port that fails does not stop the others. With inputs A and B where only B fails, A
// works, B is marked Lost for the watch to retry, Error holds one line about B, and the result is
// false.
bool TMidiSurface::Connect(const TMidiSetup& Wanted, QString& Error) {
  const TMidiSetup Setup = Wanted;  // Wanted may be Setup(), which Release clears
  // A port that the new set-up names again stays open: the connections a
  // user made to it by hand stay with it.
  const bool sameApi = Setup.Api == FSetup.Api;
  // Moved out before Release, which empties FInputs; with another API no open port can be reused.
  std::vector<TInput> kept = sameApi ? std::move(FInputs) : std::vector<TInput>();
  FInputs.clear();
  // Must be worked out before Release, which clears the old names. A change of mode also gives the
  // output up, so that a Mackie device gets its goodbye and a new greeting suits the new mode.
  const bool keepOutput =
      sameApi && Setup.Mode == FSetup.Mode && Setup.Output == FSetup.Output && FOut.IsOpen() && !FOutLost;
  Release(keepOutput);
  FSetup = Setup;
  ResetReaders();
  QString inError;
  QString outError;
  // The result is not needed here: if the watch cannot start, the opens below fail with reasons of
  // their own.
  JackReady();
  bool inOk = true;
  std::vector<std::string> names{FSetup.Input};
  names.insert(names.end(), FSetup.MoreInputs.begin(), FSetup.MoreInputs.end());
  for (const std::string& name : names) {
    if (name.empty()) continue;
    const auto open = std::find_if(kept.begin(), kept.end(), [&](const TInput& Input) {
      return Input.Fragment == name && Input.Port->IsOpen();
    });
    if (open != kept.end())
      FInputs.push_back(std::move(*open));
    else
      FInputs.push_back(TInput{name});
  }
  // Old inputs that no wanted name claimed are let go before the missing ones are opened.
  kept.clear();
  for (TInput& input : FInputs) {
    if (input.Port->IsOpen()) continue;
    QString error;
    input.Lost = !OpenInput(input, &error);
    if (input.Lost) inError += (inError.isEmpty() ? "" : "\n") + error;
    inOk = inOk && !input.Lost;
  }
  const bool outOk = FSetup.Output.empty() || FOut.IsOpen() || OpenOutput(&outError);
  FOutLost = !outOk;
  Error = inError;
  if (!outError.isEmpty()) Error += (Error.isEmpty() ? "" : "\n") + outError;
  if (FSetup.Active()) FWatchTimer.start();
  Greet();
  return inOk && outOk;
}

void TMidiSurface::Disconnect() { Release(false); }

// The goodbye has to come first: it needs the output still open and FSetup.Mode and FModel still
// those of the old connection. Mode, Api and the learned controls stay in FSetup; only the port
// names are cleared, which makes the set-up inactive.
void TMidiSurface::Release(bool KeepOutput) {
  if (!KeepOutput) {
    SayGoodbye();
    FOut.Close();
    FOutLost = false;
  }
  FWatchTimer.stop();
  FInputs.clear();
  FJackWatch.Stop();
  // Thrown away, since messages that still wait were meant for the old set-up and would otherwise
  // be read under the new one.
  FInbox->TakeAll();
  FSetup.Input.clear();
  FSetup.Output.clear();
  FSetup.MoreInputs.clear();
  FTouch.Clear();
  FShown.ForgetAll();
  FScribble.Forget();
  FModel = mackie::kModelMackieControl;
  CancelLearn();
}

// The first input is the first name that was not empty, so with Input empty it is the first of
// MoreInputs.
QString TMidiSurface::InputName() const {
  return FInputs.empty() ? QString() : QString::fromStdString(FInputs.front().Port->PortName());
}

QStringList TMidiSurface::InputNames() const {
  QStringList names;
  for (const TInput& input : FInputs) names << QString::fromStdString(input.Port->PortName());
  return names;
}
QString TMidiSurface::OutputName() const { return QString::fromStdString(FOut.PortName()); }

bool TMidiSurface::OpenInput(TInput& Input, QString* Error) {
  // The port's callback holds the inbox weakly and nothing else of this object, so a message that
  // arrives once the inbox is gone is dropped.
  std::weak_ptr<TMidiInbox> inbox = FInbox;
  std::string error;
  const bool ok = Input.Port->Open(
      FSetup.Api, Input.Fragment,
      [inbox](const unsigned char* Data, std::size_t Size) {
        if (auto box = inbox.lock()) PostMidiMessage(*box, Data, Size);
      },
      error);
  // The watch tries again every second and needs no words.
  if (!ok && Error) {
    const TMidiPortNames ports = ListMidiPorts(FSetup.Api);
    *Error = OpenError("input", Input.Fragment, ports.Inputs, ports.Error.empty(), error);
  }
  return ok;
}

bool TMidiSurface::OpenOutput(QString* Error) {
  std::string error;
  const bool ok = FOut.Open(FSetup.Api, FSetup.Output, error);
  if (!ok && Error) {
    const TMidiPortNames ports = ListMidiPorts(FSetup.Api);
    *Error = OpenError("output", FSetup.Output, ports.Outputs, ports.Error.empty(), error);
  }
  return ok;
}

// Builds every reader anew from FSetup.Learned, so it must run after each change there. Soft
// takeover starts again too, with a tolerance of 0 for a fader that has no reader.
void TMidiSurface::ResetReaders() {
  for (int index = 0; index < kMixerControlCount; ++index) {
    FReaders[index].reset();
    if (FSetup.Learned[index]) FReaders[index].emplace(*FSetup.Learned[index]);
  }
  // One index serves both arrays, which holds only while the faders are the first kMixerFaderCount
  // values of TMixerControl.
  for (int index = 0; index < kMixerFaderCount; ++index)
    FTakeover[index] = TSoftTakeover(FReaders[index] ? FReaders[index]->Tolerance() : 0);
  // Other controls may carry the motors now.
  FShown.ForgetAll();
}

void TMidiSurface::Send(const std::string& Bytes) {
  if (!Bytes.empty()) FOut.Send(Bytes);
}

void TMidiSurface::Greet() {
  if (FOut.IsOpen() && FSetup.Mode == TMidiMode::Mackie) Send(mackie::DeviceQueryBytes(FModel));
  ShowMixer();
}

void TMidiSurface::SayGoodbye() {
  if (!FOut.IsOpen() || FSetup.Mode != TMidiMode::Mackie) return;
  Send(mackie::GoodbyeBytes() + mackie::BlankLcdBytes(FModel));
}

// Sends the whole picture, for a device whose present state is unknown. The memory is emptied
// first, as otherwise values that seem already shown would be left out.
void TMidiSurface::ShowMixer() {
  FShown.ForgetAll();
  FScribble.Forget();
  if (!FOut.IsOpen()) return;
  const TMixerState& picture = FSession.State();
  if (FSetup.Mode == TMidiMode::Mackie) {
    Send(mackie::SurfaceBytes(picture));
    FShown.ShowAll(picture);
    WriteLcd();
    return;
  }
  for (int index = 0; index < kMixerFaderCount; ++index) ShowFader(FaderAt(index), picture.Positions[index]);
  ShowLearnedLights(picture);
}

// Nothing is sent to a fader under a hand, as the motor would pull against it; ReadMackie calls
// this again on release to catch up.
void TMidiSurface::ShowFader(TMixerControl Fader, int Position) {
  if (!FOut.IsOpen() || !FTouch.MayMove(Fader)) return;
  const int index = FaderIndex(Fader);
  if (FSetup.Mode == TMidiMode::Mackie) {
    if (FShown.Show(Fader, Position)) Send(mackie::FaderBytes(Fader, Position));
    return;
  }
  if (!FReaders[index] || !FReaders[index]->Control().Feedback) return;
  const TLearnedControl& control = FReaders[index]->Control();
  if (FShown.Show(Fader, ShownPosition(control, Position))) Send(PositionBytes(control, Position));
}

// Callers check first that the output is open, because FShown records the state as shown even if
// no light can be sent. When the source becomes 2, button 2 is lit and every other source button
// is put out, provided it is taught and has feedback.
void TMidiSurface::ShowLearnedLights(const TMixerState& State) {
  const auto light = [this](TMixerControl Button, bool On) {
    const std::optional<TLearnedControl>& learned = FSetup.Learned[static_cast<int>(Button)];
    if (learned && learned->Feedback) Send(LightBytes(*learned, On));
  };
  if (FShown.ShowMonitorSource(State.MonitorSource))
    for (int source = 1; source <= kMonitorSourceCount; ++source)
      light(MonitorButton(source), source == State.MonitorSource);
  if (FShown.ShowMuted(State.Muted)) light(TMixerControl::Mute, State.Muted);
}

// A pending position wins over the state: with 500 in the state and 620 pending this gives 620.
// The optional keeps a pending 0 apart from nothing pending.
int TMidiSurface::FaderPosition(TMixerControl Fader) const {
  const std::optional<int> pending = FSession.PendingPosition(OutputOf(Fader));
  return pending ? *pending : FSession.State().Positions[FaderIndex(Fader)];
}

// Runs for each step the session sends, including those this surface caused. FaderFrom tells who
// moved each fader: a move of our own is only recorded, as echoing it would work against the hand,
// while a move by someone else also ends the soft takeover, so that a fader without a motor must
// meet the new position first.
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
  if (!FOut.IsOpen()) return;
  if (FSetup.Mode == TMidiMode::Learned) {
    ShowLearnedLights(Step.State);
    return;
  }
  if (FShown.ShowMonitorSource(Step.State.MonitorSource)) {
    std::string bytes;
    for (int source = 1; source <= kMonitorSourceCount; ++source)
      bytes += mackie::SelectLedBytes(source, source == Step.State.MonitorSource);
    Send(bytes);
  }
  if (FShown.ShowMuted(Step.State.Muted)) Send(mackie::MuteLedBytes(Step.State.Muted));
  ShowLcd();
}

// Limits how often the display is written. Three changes within one interval make two writes: the
// first at once, and one at the timeout with the latest state, since WriteLcd reads the session
// and not the step.
void TMidiSurface::ShowLcd() {
  FLcdDue = true;
  if (!FLcdTimer.isActive()) WriteLcd();
}

void TMidiSurface::WriteLcd() {
  FLcdDue = false;
  if (!FOut.IsOpen() || FSetup.Mode != TMidiMode::Mackie) return;
  Send(FScribble.Show(FModel, mackie::ScribbleText(FSession.State(), QLocale::system().decimalPoint())));
  FLcdTimer.start();
}

// FModel is set before the answer is acted on, because ShowMixer writes the display for that
// model.
void TMidiSurface::ReadHandshake(const std::string& Bytes) {
  const mackie::THostAnswer answer = mackie::ReadHostMessage(Bytes);
  if (answer.Kind == mackie::THostAnswer::None) return;
  FModel = answer.Model;
  if (answer.Kind == mackie::THostAnswer::Reply)
    Send(answer.Bytes);
  else
    ShowMixer();  // online now: what it was sent before, it did not take
}

// Only asks the session; the lights change when its step comes back through Follow. A button that
// is none of these gives source 0 and does nothing.
void TMidiSurface::PressButton(TMixerControl Button) {
  if (Button == TMixerControl::Mute)
    FSession.ToggleMute(FSurface);
  else if (Button == TMixerControl::Reset)
    FSession.ReloadProgram(FSurface);
  else if (const int source = MonitorSourceOf(Button))
    FSession.ChooseMonitorSource(FSurface, source);
}

// Takes all that waits, so a Drain queued for a message already read may find the inbox empty.
void TMidiSurface::Drain() {
  for (const std::string& bytes : FInbox->TakeAll()) Read(bytes);
}

void TMidiSurface::Read(const std::string& Bytes) {
  ++FReceived;
  // The cast matters where char is signed: there the byte 0xF0 reads as -16 and would not equal
  // 0xF0.
  if (static_cast<unsigned char>(Bytes[0]) == 0xF0) {
    if (FSetup.Mode == TMidiMode::Mackie) ReadHandshake(Bytes);
    return;
  }
  const TMidiMessage message =
      ReadMidiMessage(reinterpret_cast<const unsigned char*>(Bytes.data()), Bytes.size());
  if (message.Kind == TMidiKind::Other) return;
  // While a control is being taught, messages go to the learner alone and move nothing in the
  // mixer. It may need several before it gives a result.
  if (FLearning) {
    if (const std::optional<TLearnedControl> learned = FLearner->Feed(message)) {
      // Copied because CancelLearn empties FLearning.
      const TMixerControl control = *FLearning;
      CancelLearn();
      for (int index = 0; index < kMixerControlCount; ++index) {
        const auto other = static_cast<TMixerControl>(index);
        if (other != control && FSetup.Learned[index] && SameControl(*FSetup.Learned[index], *learned)) {
          // The hardware control already drives another mixer control, so nothing is bound here;
          // the signal carries both for the listener to decide.
          emit RebindAsked(control, *learned, other);
          return;
        }
      }
      Bind(control, *learned);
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
    case mackie::TAction::Park:
      Send(mackie::ParkBytes(action.Strip));
      break;
    case mackie::TAction::None:
      break;
  }
}

// Offers the message to every reader and does not stop at the first that takes it.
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
    // Without a motor the fader may stand elsewhere than the mixer, so its values are dropped
    // until the takeover lets them through. Comparing with the pending position keeps a fast hand
    // from being measured against a state that its own last move has not reached yet.
    if (!FReaders[index]->HasMotor() && !FTakeover[index].Follow(*value, FaderPosition(control))) continue;
    Offer(control, *value);
  }
}

void TMidiSurface::Offer(TMixerControl Fader, int Position) { FSession.OfferFader(FSurface, OutputOf(Fader), Position); }

// Teaching makes sense only in learned mode. A second call replaces the control being taught and
// starts the time allowed afresh.
bool TMidiSurface::Learn(TMixerControl Control) {
  if (FSetup.Mode == TMidiMode::Mackie) return false;
  FLearning = Control;
  FLearner.emplace(IsFader(Control));
  FLearnTimer.start();
  emit LearningChanged();
  return true;
}

void TMidiSurface::CancelLearn() {
  FLearnTimer.stop();
  // Noted before the reset, so that the signal goes out only if teaching was under way; Release
  // calls this every time.
  const bool was = FLearning.has_value();
  FLearning.reset();
  FLearner.reset();
  if (was) emit LearningChanged();
}

void TMidiSurface::Bind(TMixerControl Control, const TLearnedControl& Learned) {
  // One hardware control drives one mixer control.
  for (auto& entry : FSetup.Learned)
    if (entry && SameControl(*entry, Learned)) entry.reset();
  FSetup.Learned[static_cast<int>(Control)] = Learned;
  // Rebuilds all readers, not just this one, so every fader without a motor has to be taken over
  // again.
  ResetReaders();
  emit LearnedChanged();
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

// Looks for losses first and, if there are any, reports them and leaves; opening again waits for a
// later tick. A port marked Lost is not checked again, so each loss is reported once.
void TMidiSurface::Watch() {
  QString message;
  for (TInput& input : FInputs) {
    if (input.Lost || input.Port->StillThere()) continue;
    message += (message.isEmpty() ? "" : " ") +
               QStringLiteral("The MIDI input port %1 went away.").arg(Quoted(input.Port->PortName()));
    input.Port->Close();
    input.Lost = true;
  }
  const bool outGone = !FSetup.Output.empty() && !FOutLost && !FOut.StillThere();
  if (!message.isEmpty() || outGone) {
    if (outGone) {
      message += (message.isEmpty() ? "" : " ") +
                 QStringLiteral("The MIDI output port %1 went away.").arg(Quoted(FOut.PortName()));
      FOut.Close();
      FOutLost = true;
    }
    // A device that went away may never send its release, and a touch left standing would hold
    // back that fader's motor for good.
    FTouch.Clear();
    FShown.ForgetAll();
    emit Lost(message + " The mixer goes on and takes it again when it comes back.");
    return;
  }
  // Without a JACK server no port can be had (and trying would make clients).
  if (FSetup.Api == TMidiApi::Jack && !JackReady()) return;
  QString retaken;
  for (TInput& input : FInputs) {
    if (!input.Lost || !OpenInput(input, nullptr)) continue;
    input.Lost = false;
    retaken += (retaken.isEmpty() ? "" : " ") +
               QStringLiteral("The MIDI input port %1 is back and taken again.").arg(Quoted(input.Port->PortName()));
  }
  if (FOutLost && OpenOutput(nullptr)) {
    FOutLost = false;
    retaken += (retaken.isEmpty() ? "" : " ") + QStringLiteral("The MIDI output port %1 is back and taken again.").arg(Quoted(FOut.PortName()));
  }
  if (!retaken.isEmpty()) {
    // The device may have been switched off meanwhile, so the readers start afresh and Greet sends
    // it the full picture.
    ResetReaders();
    Greet();
    emit Retaken(retaken);
  }
}

// True at once for the other APIs. For JACK, Start is tried only when the watch is not running, so
// calling this on every tick is harmless.
bool TMidiSurface::JackReady() {
  if (FSetup.Api != TMidiApi::Jack) return true;
  return FJackWatch.Running() || FJackWatch.Start();
}

void TMidiSurface::JackServerGone() {
  // Let go of every JACK client now, while no server runs.
  FJackWatch.Stop();
  // This call was queued, so the set-up may have moved to another API since; its ports must then
  // be left alone.
  if (FSetup.Api != TMidiApi::Jack) return;
  bool hadPorts = FOut.IsOpen();
  for (TInput& input : FInputs) {
    if (!input.Port->IsOpen()) continue;
    hadPorts = true;
    input.Port->Close();
    // Marked so that Watch, whose timer keeps running, opens it again once JackReady succeeds.
    // Inputs lost earlier are skipped above and do not count for the message.
    input.Lost = true;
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
