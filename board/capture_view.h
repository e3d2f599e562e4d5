// velquor_board --view FILE: the board's window on a saved capture, without
// a pseudo-terminal. The window opens at once and the capture is decoded in
// pieces on the event loop, the window brought up to date as it goes, so
// that the first screen comes before a large capture is read through; the
// bytes stay in the file (capture_bytes.h), so memory stays bounded by the
// frame log's size, whatever the capture's. Qt Widgets.
#pragma once

#include <QObject>

#include "board/board_options.h"

class QTimer;
class TBoardModel;
class TBoardWindow;
class TStreamBytes;

// Feeds a capture's bytes to the model piece by piece and keeps the window
// up to date.
class TCaptureFeeder : public QObject {
  Q_OBJECT

public:
  static constexpr std::size_t PieceBytes = std::size_t{1} << 20;

  // None is owned; all must outlive the feeder.
  TCaptureFeeder(const TStreamBytes& Capture, TBoardModel& Model, TBoardWindow& Window, QObject* Parent = nullptr);
  // Begins feeding on the event loop.
  void Start();
  bool Done() const { return FDone; }

signals:
  // The whole capture was decoded and shown.
  void Finished();

private:
  void FeedPiece();

  const TStreamBytes& FCapture;
  TBoardModel& FModel;
  TBoardWindow& FWindow;
  QTimer* FTimer;
  std::uint64_t FOffset = 0;
  bool FDone = false;
};

// Runs the window on Options.ViewPath until it is closed; returns a BoardExit
// status (BoardExitUsage when the capture cannot be read).
int RunCaptureView(int argc, char** argv, const TBoardOptions& Options);
