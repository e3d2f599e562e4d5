// The mixer's one window, frmMain. Its creation runs the whole start-up
// (port choice, processor address, codec set-up, program upload, initial
// gains) before it is shown; afterwards each control becomes processor
// commands. The window holds the mixer's whole state (TMixerState): where
// each slider last moved to, the monitor source, and the mute state, which
// the Mute button's caption shows.
//
// A write to the board that fails (the device went away or took no byte for
// 2 s) loses the port: the rest of that round or frame, and everything after
// it, is dropped, so the board may hold part of a frame and an older value
// for some coefficients. The user is told once, after the event whose write
// failed, why the connection was lost; the window then works on without a
// board (its controls and state go on changing) until it is started again.
// No write is retried and nothing is resent. Its context menu saves the state as a
// scene (ctl/scene_file.h) and opens one (also Ctrl+S, Ctrl+O and a .vq file
// dropped on the window); the title names the scene in use. A MIDI surface
// (midi/midi_surface.h) moves it too: its menu's "MIDI..." (Ctrl+M) chooses
// the ports, and on a slider or button "Learn MIDI control" teaches it one.
#pragma once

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

class QAction;
class QContextMenuEvent;
class QLabel;
class QPushButton;
class QRadioButton;
class TTrackBar;
class TFPGACOMBase;
class TFPGAVelquor;

// The window is also what a MIDI surface moves (TMidiMixer): MIDI positions
// reach its sliders, MIDI buttons press its buttons.
class TfrmMain : public QWidget, private TMidiMixer {
  Q_OBJECT

public:
  // A monotonic millisecond clock; tests give their own.
  using TTickSource = std::function<std::int64_t()>;
  static std::int64_t SteadyMilliseconds();

  explicit TfrmMain(TTickSource TickSource = &TfrmMain::SteadyMilliseconds, QWidget* Parent = nullptr);
  ~TfrmMain() override;

  // The state that the window last sent (or, before start-up ends, is sending).
  const TMixerState& State() const { return FState; }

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
  // the window shows, and taken as soon as it appears.
  void StartMidi(const TMidiSetup& Setup);
  TMidiSurface& Midi() { return *FMidi; }
  // The "MIDI" dialog: OK takes the chosen ports and keeps the set-up for
  // the next start.
  void ShowMidiDialog();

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

  void SendAllCoefficients();
  // The monitor buttons and the source each chooses.
  std::array<std::pair<QRadioButton*, std::int32_t>, 5> MonitorButtons() const;
  // "Open scene..." and "Save scene...": ask for the file, then act.
  void AskOpenScene();
  void AskSaveScene();
  // Sets the controls to Target as OpenScene says.
  void ApplyState(const TMixerState& Target);
  // The scene now in use is Path, with the state State.
  void UseScene(const QString& Path, const TMixerState& State);
  void LoadMixerProgram();
  void WriteAllLabels();
  // The title from FTitleParts: the link's state, the scene.
  void UpdateTitle();
  // The Mute button's description for screen readers: what a click does now.
  void DescribeMute();

  // TMidiMixer
  TMixerState Picture() const override { return FState; }
  void ApplyFaderPositions(const TMidiCoalescer::TPending& Positions) override;
  void PressButton(TMixerControl Button) override;
  void CreateMidi();
  // The MIDI control that Widget stands for, if it is a slider or button.
  std::optional<TMixerControl> MidiControlOf(const QWidget* Widget) const;
  std::array<TTrackBar*, kMixerOutputCount> Faders() const;
  void TellMidiProblem(const QString& Message);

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
  std::unique_ptr<TFPGACOMBase> FComBase;
  std::unique_ptr<TFPGAVelquor> FProcessor;  // declared after FComBase: freed first
  // The sliders' stored levels (as positions), the monitor source and mute.
  TMixerState FState;
  // The scene last saved or opened, and the state it holds; the title's
  // asterisk shows when FState differs from it.
  QString FScenePath;
  std::optional<TMixerState> FSceneState;
  // While a scene is applied, the start-up guard lets every fader through.
  bool FApplyingScene = false;
  // Recorded at the end of start-up; until then the slider guard is off.
  std::optional<std::int64_t> FCreateTick;
  QAction* FMidiAction = nullptr;
  std::unique_ptr<TMidiSurface> FMidi;
};
