// The mixer's one session, shared by every surface that moves it: the
// window's controls, MIDI, scenes, the web page and OSC. It holds the state
// (six positions, monitor source, mute), the link to the processor and the
// one coalescer of the line, and runs the start-up. A surface says what a
// hand did; the session sends the processor exactly the bytes that the
// window's own controls send for the same action, then tells every surface
// what was sent and who asked for each part of it (Sent), so that each one
// follows the others. Nothing here waits for a surface: one that is slow to
// take what it is told keeps its own queue and drops its own clients.
//
// Everything runs on one thread (the user-interface thread): surfaces whose
// messages arrive on other threads hand them over (queued) first. Qt Core
// only; no widgets.
#pragma once

#include <QObject>
#include <QString>
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "mixer/mixer_state.h"

// Who did something. Each surface takes one id (AddSurface) and passes it
// with every action; kSessionItself marks what the session does on its own
// (the start-up, a reconnect), kUntouched a part that a step left alone.
using TSurfaceId = int;
constexpr TSurfaceId kUntouched = -1;
constexpr TSurfaceId kSessionItself = 0;

// The link as every surface shows it.
struct TLinkState {
  enum class TKind {
    NoBoard,  // no port chosen, or the chosen one could not be opened
    Open,     // a port is open; bytes go to it
    Lost,     // the open port went away or stalled; nothing is sent
  };
  TKind Kind = TKind::NoBoard;
  // The port (COMn) that is open or was lost, or failed to open; 0 when none was chosen.
  int PortNumber = 0;
  // Why there is no board, in words that name the port; empty while Open
  // and after the port dialog was cancelled.
  QString Reason;

  bool operator==(const TLinkState&) const = default;
};

// One step that went out: the state its bytes carry and who asked for each
// part of it. A surface follows every part whose origin is not its own id
// (kUntouched included), and sends its own device only what differs from
// what it last sent it.
struct TMixerStep {
  TMixerState State;
  std::array<TSurfaceId, kMixerOutputCount> FaderFrom;  // kMixerOutputs order
  TSurfaceId MonitorSourceFrom = kUntouched;
  TSurfaceId MutedFrom = kUntouched;

  TMixerStep() { FaderFrom.fill(kUntouched); }
};

class QTimer;
class TFPGACOMBase;
class TFPGAVelquor;
class TLineCoalescer;

class TMixerSession : public QObject {
  Q_OBJECT

public:
  explicit TMixerSession(QObject* Parent = nullptr);
  ~TMixerSession() override;

  // A new id for a surface (1, 2, ...), never handed out twice.
  TSurfaceId AddSurface();

  // ---- The link ----
  // Opens COM PortNumber at 115200 (any port open before is closed first).
  // False with Error the reason in words (the failed-open message, naming
  // the port); the link is then NoBoard with that reason. LinkChanged follows
  // either way.
  bool Open(int PortNumber, QString& Error);
  // The start-up on whatever is open (or on nothing, when no port is): the
  // processor's address, both codecs' set-up, the program, then each fader
  // in turn (window order) to kStartupPosition with a round after each, and
  // one round more: seven rounds. Each round is told (Sent, from
  // kSessionItself).
  void RunStartup();
  // Another port after a lost board (or none): Open, then the codecs, the
  // program, one round of the state as it stands, and the mute frame when
  // muted. False with Error as Open.
  bool Reconnect(int PortNumber, QString& Error);
  const TLinkState& Link() const;

  // ---- What a hand did ----
  // Output's fader to Position and one round now, even when it stands there
  // already (a notification of the window's own slider; the end of a drag).
  void MoveFader(TSurfaceId From, TMixerOutput Output, int Position);
  // Output's fader should go to Position (MIDI, the web page, OSC): kept,
  // replacing what was pending for it, until the line has taken the rounds
  // before; then every pending fader goes out in one round. Returns at once.
  void OfferFader(TSurfaceId From, TMixerOutput Output, int Position);
  // What is pending for Output, if anything (soft takeover, a released
  // motor fader).
  std::optional<int> PendingPosition(TMixerOutput Output) const;
  // Source kMonitorSourceCh1 .. kMonitorSourceMix: one round when it differs
  // from the current one; nothing when it is the same (a radio button that
  // is already checked).
  void ChooseMonitorSource(TSurfaceId From, std::int32_t Source);
  // The mute frame when Muted differs from the current state; nothing when
  // it is the same.
  void SetMuted(TSurfaceId From, bool Muted);
  void ToggleMute(TSurfaceId From);
  // The program frame again, nothing else.
  void ReloadProgram(TSurfaceId From);
  // A scene: a round for each fader that moves (in window order, each with
  // the faders before it already moved), then, when the source differs, the
  // monitor round (also to "no source"), then the mute frame when it differs.
  void ApplyState(TSurfaceId From, const TMixerState& Target);

  // The state that the last bytes carry (or, during a step, are carrying).
  const TMixerState& State() const;

  // ---- The scene in use ----
  // The scene now in use is Name (a file name as a title shows it) holding
  // Saved; SceneChanged follows.
  void UseScene(const QString& Name, const TMixerState& Saved);
  // Empty when none was opened or saved.
  QString SceneName() const;
  // True when the state differs from the scene in use.
  bool SceneModified() const;

  // ---- For tests ----
  // The clock that the line's time is kept on (std::chrono::steady_clock
  // unless a test gives its own); a round waiting for the line is checked
  // against it whenever its timer fires.
  using TLineClock = std::function<std::chrono::steady_clock::time_point()>;
  void SetLineClock(TLineClock Now);

signals:
  // The bytes of a step went out (a round, a mute frame).
  void Sent(const TMixerStep& Step);
  // The program frame went out again, at From's request.
  void ProgramReloaded(TSurfaceId From);
  void LinkChanged(const TLinkState& Link);
  // The scene's name or whether the state differs from it changed.
  void SceneChanged();

private:
  // Step's state goes out as one round of all coefficients, then is told.
  void SendRound(TMixerStep Step);
  // The offered positions go out in one round once the line has taken the
  // rounds before; until then the timer waits for it.
  void SendPendingWhenLineFree();
  void SendPending();
  // What a round moving Output to Position carries, the position kept to the
  // track's range.
  TMixerStep FaderStep(TSurfaceId From, TMixerOutput Output, int Position) const;
  void SendMute(TSurfaceId From, bool Muted);
  // One round with Source (kMonitorSourceNone included) as the monitor source.
  void SendMonitorSource(TSurfaceId From, std::int32_t Source);
  void SendCodecsAndProgram();
  void SetLink(TLinkState Link);
  void PortLost(int PortNumber, unsigned long Reason);
  // SceneChanged when whether the state differs from the scene changed.
  void TellSceneModified();

  std::unique_ptr<TFPGACOMBase> FComBase;
  std::unique_ptr<TFPGAVelquor> FProcessor;  // declared after FComBase: freed first
  std::unique_ptr<TLineCoalescer> FCoalescer;
  std::unique_ptr<QTimer> FLineTimer;
  TLineClock FNow;
  TMixerState FState;
  TLinkState FLink;
  TSurfaceId FNextSurface = kSessionItself + 1;
  QString FSceneName;
  std::optional<TMixerState> FSceneSaved;
  bool FSceneModifiedTold = false;
};
