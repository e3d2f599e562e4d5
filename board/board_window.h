// The virtual board's window, "Velquor Virtual Board": the state of the board
// model shown live. Each coefficient with its role, raw value and gain in dB,
// the monitor route in words, mute, the program, both codecs' registers with
// their roles, the frame and error counts and the latest errors. Reads the
// model only; relies on board_roles for the wording. Qt Widgets.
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
  static constexpr int RefreshDelayMs = 50;
  static constexpr int ShownErrors = 200;

  // Model is not owned and must outlive the window; DevicePath is shown as
  // the device the mixer should open.
  TBoardWindow(const TBoardModel& Model, const QString& DevicePath, QWidget* Parent = nullptr);

  // Shows the model's state now.
  void Refresh();
  // Shows it shortly: many calls within RefreshDelayMs make one refresh.
  void ScheduleRefresh();

private:
  QLabel* AddSummaryRow(class QFormLayout* Form, const QString& Caption, const QString& Name);
  void RefreshSummary(const TBoardState& State);
  void RefreshCoefficients(const TBoardState& State);
  void RefreshRegisters(QTableWidget* Table, const std::map<int, int>& Registers);
  void RefreshErrors(const TBoardState& State);

  const TBoardModel& FModel;
  QTimer* FRefreshTimer;
  QLabel* FAddress;
  QLabel* FMute;
  QLabel* FMonitorRoute;
  QLabel* FProgram;
  QLabel* FFrames;
  QLabel* FErrors;
  QTableWidget* FCoefficients;
  QTableWidget* FCodecs[TCodecSampler::CodecCount];
  QListWidget* FErrorList;
};
