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
// position), LEDs set, learned controls without motors let go (soft
// takeover), and the device is sent only what differs from what it was last
// sent (TShownState).
//
// A port that goes away is told once through Lost and the mixer goes on;
// a watch every second takes it again when a port of that name reappears,
// tells so through Retaken, and then shows the surface the whole mixer
// again. With JACK, the server's end is told at once (TJackWatch): the ports
// are let go before a new server can start, and taken again once one runs.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "midi/fader_touch.h"
#include "midi/jack_watch.h"
#include "midi/learned_control.h"
#include "midi/midi_inbox.h"
#include "midi/midi_port.h"
#include "midi/midi_setup.h"
#include "midi/shown_state.h"
#include "midi/soft_takeover.h"
#include "session/mixer_session.h"

class TMidiSurface : public QObject {
  Q_OBJECT

public:
  // Takes a surface id of Session, which must outlive it.
  explicit TMidiSurface(TMixerSession& Session, QObject* Parent = nullptr);
  ~TMidiSurface() override;

  // Takes the ports of Setup (empty names: none) and shows the surface the
  // mixer. False with Error (in words, naming the port) when a port named
  // could not be taken; the other one is taken all the same, and the watch
  // takes the missing one when it appears.
  bool Connect(const TMidiSetup& Setup, QString& Error);
  void Disconnect();
  const TMidiSetup& Setup() const { return FSetup; }
  QString InputName() const;
  QString OutputName() const;

  // The next control moved or pressed on the input is taught to Control.
  void Learn(TMixerControl Control);
  void CancelLearn();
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

private:
  void Drain();
  void Read(const std::string& Bytes);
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
  // Where Fader will stand once what is pending has gone out.
  int FaderPosition(TMixerControl Fader) const;
  void Watch();
  void JackServerGone();
  // With JACK: the watch on its server runs (started when it can be).
  bool JackReady();
  bool OpenInput(QString& Error);
  bool OpenOutput(QString& Error);
  // The device is sent the whole mixer (at connect, when taken again).
  void ShowMixer();
  void Send(const std::string& Bytes);
  void ResetReaders();

  TMixerSession& FSession;
  TSurfaceId FSurface;
  TMidiSetup FSetup;
  std::shared_ptr<TMidiInbox> FInbox;
  TMidiInPort FIn;
  TMidiOutPort FOut;
  bool FInLost = false;   // told once; the watch takes it again
  bool FOutLost = false;
  TFaderTouch FTouch;
  TShownState FShown;
  std::array<std::optional<TLearnedReader>, kMixerControlCount> FReaders;
  std::array<TSoftTakeover, kMixerFaderCount> FTakeover;
  std::uint64_t FReceived = 0;
  std::optional<TMixerControl> FLearning;
  std::optional<TControlLearner> FLearner;
  TJackWatch FJackWatch;
  QTimer FWatchTimer;
};
