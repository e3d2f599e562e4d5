// The mixer's MIDI surface: the input and output ports of one set-up and
// what their messages do. RtMidi calls back on its own thread; every message
// is handed to this object's (the user-interface) thread through a
// TMidiInbox and a queued call, so that all serial writes stay on that thread.
// There each message is read as the set-up's mode says (Mackie Control or
// the learned controls): fader positions are offered to the mixer's session
// (TMixerSession::OfferFader), whose coalescer sends them once the line is
// free; buttons act through the session at once. The surface follows every
// step the session tells (Sent): motor faders are moved to where other
// surfaces put them (not while touched; a released fader gets its final
// position), LEDs set, learned controls sent their targets' state (unless
// their feedback is off) and, without motors, let go (soft takeover), and
// the device is sent only what differs from what it was last sent
// (TShownState).
//
// A Mackie Control surface is asked for its handshake at connect and
// answered when it asks for a host (mackie_host.h); once online it is shown
// the whole mixer, its LCD included (scribble_strips.h). The LCD follows the
// mixer at most every kLcdInterval, so that a sweep never fills a 31,250
// baud link with text. When the mixer lets go of the surface its LEDs go out
// and its LCD is blanked; the faders stay where they are.
//
// Learning ("Learn MIDI control") takes the next control moved on the input,
// only with learned controls (a Mackie Control surface has its mapping), and
// ends by itself after kLearnTimeout. A control already bound to another
// mixer control is not moved without asking (RebindAsked, then Bind).
//
// A port that goes away is told once through Lost and the mixer goes on;
// a watch every second takes it again when a port of that name reappears,
// tells so through Retaken, and then shows the surface the whole mixer
// again. With JACK, the server's end is told at once (TJackWatch): the ports
// are let go before a new server can start, and taken again once one runs.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "midi/fader_touch.h"
#include "midi/jack_watch.h"
#include "midi/learned_control.h"
#include "midi/mackie_host.h"
#include "midi/midi_inbox.h"
#include "midi/midi_port.h"
#include "midi/midi_setup.h"
#include "midi/scribble_strips.h"
#include "midi/shown_state.h"
#include "midi/soft_takeover.h"
#include "session/mixer_session.h"

class TMidiSurface : public QObject {
  Q_OBJECT

public:
  static constexpr std::chrono::milliseconds kLearnTimeout{10000};
  // 15 bytes a changed LCD cell: six cells 20 times a second take a third
  // of a 31,250 baud link.
  static constexpr std::chrono::milliseconds kLcdInterval{50};

  // Takes a surface id of Session, which must outlive it.
  explicit TMidiSurface(TMixerSession& Session, QObject* Parent = nullptr);
  ~TMidiSurface() override;

  // Takes the ports of Setup (empty names: none) and shows the surface the
  // mixer. Ports of the same API that Setup names again stay open, and with
  // them the connections a user made to them by hand. False with Error (in words, naming the port) when a port named
  // could not be taken; the other one is taken all the same, and the watch
  // takes the missing one when it appears.
  bool Connect(const TMidiSetup& Setup, QString& Error);
  void Disconnect();
  const TMidiSetup& Setup() const { return FSetup; }
  // The first input's port name (empty while not taken); every input's.
  QString InputName() const;
  QStringList InputNames() const;
  QString OutputName() const;

  // The next control moved or pressed on the input is taught to Control,
  // within kLearnTimeout. False (and nothing waits) in Mackie mode.
  bool Learn(TMixerControl Control);
  void CancelLearn();
  // Learned taught to Control, taken from any other control it drove.
  void Bind(TMixerControl Control, const TLearnedControl& Learned);
  std::optional<TMixerControl> Learning() const { return FLearning; }
  void Forget(TMixerControl Control);
  std::optional<TLearnedControl> LearnedFor(TMixerControl Control) const;

  // Messages that arrived faster than they could be taken in, since the start.
  std::uint64_t DroppedMessages() const;
  // Messages taken in on this thread, since the start.
  std::uint64_t ReceivedMessages() const { return FReceived; }

  // For tests: takes in what has arrived now, instead of on the queued call.
  void TakeInNow() { Drain(); }

signals:
  // A port went away (told once per loss), or one lost was taken again.
  void Lost(const QString& Message);
  void Retaken(const QString& Message);
  // The learned controls changed (one taught or forgotten).
  void LearnedChanged();
  // Learning began or ended (taught, cancelled, timed out: Learning() tells).
  void LearningChanged();
  // The control learned for Control drives Other already: Bind moves it.
  void RebindAsked(TMixerControl Control, const TLearnedControl& Learned, TMixerControl Other);

private:
  // Lets go of the ports (but the output, with KeepOutput) and forgets what
  // the device showed.
  void Release(bool KeepOutput);
  void Drain();
  void Read(const std::string& Bytes);
  // A system exclusive message of a Mackie Control surface: its handshake.
  void ReadHandshake(const std::string& Bytes);
  // The LCD brought to the mixer now, or once kLcdInterval has passed since
  // it was last written.
  void ShowLcd();
  void WriteLcd();
  void ReadMackie(const TMidiMessage& Message);
  void ReadLearned(const TMidiMessage& Message);
  void Offer(TMixerControl Fader, int Position);
  // What a press of Button does: Mute toggles, a monitor button chooses its
  // source, Reset reloads the program.
  void PressButton(TMixerControl Button);
  // The session's step, followed: see the top of this file.
  void Follow(const TMixerStep& Step);
  // Fader's motor to Position, when it has one, may move and shows another.
  void ShowFader(TMixerControl Fader, int Position);
  // The learned buttons' lights (with feedback) where they differ from State.
  void ShowLearnedLights(const TMixerState& State);
  // Where Fader will stand once what is pending has gone out.
  int FaderPosition(TMixerControl Fader) const;
  void Watch();
  void JackServerGone();
  // With JACK: the watch on its server runs (started when it can be).
  bool JackReady();
  // Error (when asked for) in words a user can act on.
  struct TInput;
  bool OpenInput(TInput& Input, QString* Error);
  bool OpenOutput(QString* Error);
  // The device is sent the whole mixer (at connect, when taken again, when
  // a Mackie Control surface comes online); Greet asks a Mackie Control
  // surface for its handshake first.
  void ShowMixer();
  void Greet();
  // What a Mackie Control surface is left with: LEDs out, LCD blank.
  void SayGoodbye();
  void Send(const std::string& Bytes);
  void ResetReaders();

  TMixerSession& FSession;
  TSurfaceId FSurface;
  TMidiSetup FSetup;
  std::shared_ptr<TMidiInbox> FInbox;
  // Every input (Setup's Input, then its MoreInputs), each lost and taken
  // again on its own; all of them post to the one inbox.
  struct TInput {
    std::string Fragment;
    std::unique_ptr<TMidiInPort> Port = std::make_unique<TMidiInPort>();
    bool Lost = false;  // told once; the watch takes it again
  };
  std::vector<TInput> FInputs;
  TMidiOutPort FOut;
  bool FOutLost = false;
  TFaderTouch FTouch;
  TShownState FShown;
  std::array<std::optional<TLearnedReader>, kMixerControlCount> FReaders;
  std::array<TSoftTakeover, kMixerFaderCount> FTakeover;
  std::uint64_t FReceived = 0;
  std::optional<TMixerControl> FLearning;
  std::optional<TControlLearner> FLearner;
  QTimer FLearnTimer;
  int FModel = mackie::kModelMackieControl;  // as the surface named itself
  mackie::TScribbleShown FScribble;
  QTimer FLcdTimer;
  bool FLcdDue = false;
  TJackWatch FJackWatch;
  QTimer FWatchTimer;
};
