// The virtual board's window, "Velquor Virtual Board": the state of the board
// model shown live. Each coefficient with its role, raw value and gain in dB,
// the monitor route in words, mute, the program, both codecs' registers with
// their roles, the frame and error counts and the latest errors (appended as
// they come, with a line for how many earlier ones are not shown). In tap
// mode also the state of the board's line, and a problem with it in plain
// words. Reads the model only (it asks it to keep the latest errors); relies
// on board_roles for the wording. Gains follow the user's locale. Its context
// menu saves the state as a scene (board_scene). Qt Widgets.
#pragma once

#include <QWidget>

#include "board/board_model.h"

class QLabel;
class QListWidget;
class QTableWidget;
class QTimer;

class TBoardWindow : public QWidget {
  Q_OBJECT

public:
  // Changes are gathered this long: five updates a second keep the window
  // live for the eye and its drawing cheap under a flood of errors.
  static constexpr int RefreshDelayMs = 200;
  static constexpr int ShownErrors = 200;

  // Model is not owned and must outlive the window; DevicePath is shown as
  // the device the mixer should open. The model is asked to keep the latest
  // ShownErrors errors.
  TBoardWindow(TBoardModel& Model, const QString& DevicePath, QWidget* Parent = nullptr);

  // Shows the model's state now.
  void Refresh();
  // Shows it shortly: many calls within RefreshDelayMs make one refresh.
  void ScheduleRefresh();
  // Shows the state of the board's line (tap mode), e.g. "/dev/ttyUSB0,
  // 115200 baud 8N1: 12 bytes from the board".
  void ShowBoardLine(const QString& Status);
  // Shows a problem above everything else, in words for the user.
  void ShowProblem(const QString& Problem);
  // Writes the model's state as a scene to Path (replacing the file whole,
  // or leaving it as it was). False, Error the reason naming the file.
  bool SaveScene(const QString& Path, QString& Error) const;
  // "Save state as scene...": asks for a file and saves; tells the user
  // when the file cannot be written.
  void SaveSceneAs();

private:
  QLabel* AddSummaryRow(class QFormLayout* Form, const QString& Caption, const QString& Name);
  void RefreshSummary(const TBoardState& State);
  void RefreshCoefficients(const TBoardState& State);
  void RefreshRegisters(QTableWidget* Table, const std::map<int, int>& Registers);
  void RefreshErrors(const TBoardState& State);

  const TBoardModel& FModel;
  class QFormLayout* FForm;
  QLabel* FBoardLine = nullptr;  // made on the first ShowBoardLine
  QLabel* FProblem;
  QTimer* FRefreshTimer;
  QLabel* FAddress;
  QLabel* FMute;
  QLabel* FMonitorRoute;
  QLabel* FProgram;
  QLabel* FFrames;
  QLabel* FErrors;
  QLabel* FWarnings;
  QTableWidget* FCoefficients;
  QTableWidget* FCodecs[TCodecSampler::CodecCount];
  QListWidget* FErrorList;
  class QListWidgetItem* FEarlierErrors = nullptr;  // the first row, once errors are left out
  std::uint64_t FListedErrors = 0;  // errors counted when the list was last brought up to date
};
