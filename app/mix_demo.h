// The mixer's one window, frmMain. It owns the mixer's session
// (session/mixer_session.h) for its whole life, and its creation runs the
// whole start-up (port choice, processor address, codec set-up, program
// upload, initial gains) before it is shown. Afterwards its controls are one
// surface of the session: each notification of a slider, each monitor
// button, Mute and Reset becomes the session's action, and the window
// follows every step the session tells, whoever asked for it (MIDI, a
// scene, a remote surface): its sliders, monitor buttons, labels, title and
// the Mute button's caption, which shows the session's mute state.
//
// A write to the board that fails (the device went away or took no byte for
// 2 s) loses the port: the rest of that round or frame, and everything after
// it, is dropped, so the board may hold part of a frame and an older value
// for some coefficients. The user is told once, after the event whose write
// failed, why the connection was lost; the window then works on without a
// board (its controls and state go on changing) until it is started again or
// "Connect..." in its context menu opens a port and sends the board the
// mixer as it stands. No write is retried. Its context menu saves the state as a
// scene (ctl/scene_file.h) and opens one (also Ctrl+S, Ctrl+O and a .vq file
// dropped on the window); the title names the scene in use. A MIDI surface
// (midi/midi_surface.h) moves the session too: the menu's "MIDI..." (Ctrl+M)
// chooses the ports, and on a slider or button "Learn MIDI control" teaches
// it one; MIDI ports that go away or come back are told in a notice that
// leaves the window usable.
#pragma once

#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "app/window_title.h"
#include "midi/midi_surface.h"
#include "mixer/mixer_state.h"
#include "session/mixer_session.h"

class QAction;
class QContextMenuEvent;
class QLabel;
class QPushButton;
class QRadioButton;
class TTrackBar;

class TfrmMain : public QWidget {
  Q_OBJECT

public:
  // A monotonic millisecond clock; tests give their own.
  using TTickSource = std::function<std::int64_t()>;
  static std::int64_t SteadyMilliseconds();

  explicit TfrmMain(TTickSource TickSource = &TfrmMain::SteadyMilliseconds, QWidget* Parent = nullptr);
  ~TfrmMain() override;

  // The state that the session last sent (or, before start-up ends, is sending).
  const TMixerState& State() const { return FSession->State(); }
  TMixerSession& Session() { return *FSession; }

  // Reads the scene at Path and checks all of it; only when every line is a
  // good gain, monitor or mute command are the controls set, each as if the
  // user had set it: a round for each fader that moves, the monitor
  // button's click, the Mute button's click when the mute state differs.
  // False, Error the reason (naming the file and every wrong line), and
  // nothing set or sent. Then the title names the scene.
  bool OpenScene(const QString& Path, QString& Error);
  // Writes the state as a scene to Path (the file replaced whole, or left as
  // it was). False, Error the reason naming the file. Then the title names
  // the scene.
  bool SaveScene(const QString& Path, QString& Error);
  // OpenScene, telling the user why when it fails: for the command line, the
  // menu and a dropped file.
  void OpenSceneAndTell(const QString& Path);

  // Takes the MIDI ports of Setup; a port that cannot be taken is told once
  // the window shows, and taken as soon as it appears. Only the controls
  // learned later are kept for the next start, not Setup's ports.
  void StartMidi(const TMidiSetup& Setup);
  TMidiSurface& Midi() { return *FMidi; }
  // The "MIDI" dialog: OK takes the chosen ports and keeps the set-up for
  // the next start.
  void ShowMidiDialog();
  // "Connect...": the port dialog, then the chosen port opened and sent the
  // mixer as it stands (TMixerSession::Reconnect); told when it fails.
  void ShowConnectDialog();
  // The notice that tells of MIDI ports (lost, back, not taken); none while
  // nothing was told or the user closed it.
  QMessageBox* MidiNotice() const { return FMidiNotice.data(); }

protected:
  void showEvent(QShowEvent* Event) override;
  // The window's actions; on a slider or button first learning a MIDI
  // control for it and forgetting the one it has.
  void contextMenuEvent(QContextMenuEvent* Event) override;
  void dragEnterEvent(QDragEnterEvent* Event) override;
  void dropEvent(QDropEvent* Event) override;

private:
  void CreateControls();
  void ConnectHandlers();

  void FormCreate();
  void btResetClick();
  void btMuteClick();
  void rbMon1Click(QObject* Sender);
  void tbCh1Change(QObject* Sender);

  // The monitor buttons and the source each chooses.
  std::array<std::pair<QRadioButton*, std::int32_t>, 5> MonitorButtons() const;
  // "Open scene..." and "Save scene...": ask for the file, then act.
  void AskOpenScene();
  void AskSaveScene();
  // The scene now in use is Path, with the state State.
  void UseScene(const QString& Path, const TMixerState& State);
  // A step of the session: the controls that another surface moved are set
  // (without a notification of their own), the labels, the Mute button and
  // the title show the state.
  void FollowStep(const TMixerStep& Step);
  void FollowLink(const TLinkState& Link);
  void ShowMonitorSource(std::int32_t Source);
  void ShowMute();
  void WriteAllLabels();
  // The title from FTitleParts: the link's state, the scene.
  void UpdateTitle();
  // The Mute button's description for screen readers: what a click does now.
  void DescribeMute();

  void CreateMidi();
  // The MIDI control that Widget stands for, if it is a slider or button.
  std::optional<TMixerControl> MidiControlOf(const QWidget* Widget) const;
  std::array<TTrackBar*, kMixerOutputCount> Faders() const;
  // Message in the one MIDI notice, which does not hold up the window.
  void TellMidi(const QString& Message, bool Problem = true);

  QPushButton* btReset = nullptr;
  QPushButton* btMute = nullptr;
  TTrackBar* tbCh1 = nullptr;
  TTrackBar* tbCh2 = nullptr;
  TTrackBar* tbCh3 = nullptr;
  TTrackBar* tbCh4 = nullptr;
  TTrackBar* tbSum = nullptr;
  TTrackBar* tbMon = nullptr;
  QRadioButton* rbMon1 = nullptr;
  QRadioButton* rbMon2 = nullptr;
  QRadioButton* rbMon3 = nullptr;
  QRadioButton* rbMon4 = nullptr;
  QRadioButton* rbMonMix = nullptr;
  QLabel* lbHdCh1 = nullptr;
  QLabel* lbHdCh2 = nullptr;
  QLabel* lbHdCh3 = nullptr;
  QLabel* lbHdCh4 = nullptr;
  QLabel* lbHdSum = nullptr;
  QLabel* lbMonitor = nullptr;
  QLabel* lbCh1 = nullptr;
  QLabel* lbCh2 = nullptr;
  QLabel* lbCh3 = nullptr;
  QLabel* lbCh4 = nullptr;
  QLabel* lbSum = nullptr;
  QLabel* lbMon = nullptr;

  TTickSource FTickSource;
  TMixerTitleParts FTitleParts;
  // The user's decimal separator, read once: the labels are made with it.
  QString FDecimalPoint;
  // The level that each dB label's text was made from, lbCh1 to lbMon; none
  // while it still shows its designed text.
  std::array<std::optional<float>, 6> FLabelLevels;
  // The state, the link and the scene in use; declared before every
  // surface of it, so that they are freed first.
  std::unique_ptr<TMixerSession> FSession;
  TSurfaceId FSurface = kUntouched;       // the window's controls
  TSurfaceId FSceneSurface = kUntouched;  // the scenes opened here
  // The port last chosen in the port dialog.
  int FPortNumber = 0;
  // The file of the scene in use; empty while none was saved or opened.
  QString FScenePath;
  // Recorded at the end of start-up; until then the slider guard is off.
  std::optional<std::int64_t> FCreateTick;
  QAction* FMidiAction = nullptr;
  std::unique_ptr<TMidiSurface> FMidi;
  QPointer<QMessageBox> FMidiNotice;  // a child of the window, deleted when closed
};
