/*
 * Drives the decoding from a timer: each timeout reads one piece at FOffset, feeds it to the model
 * and tells the window how far it got. The offset decides when to stop, and the last piece closes
 * the decode once. RunCaptureView opens the capture first, then builds the model, window and
 * feeder, each relying on those before it.
 */
#include "board/capture_view.h"

#include <QApplication>
#include <QLocale>
#include <QTimer>
#include <cstdio>

#include "board/board_model.h"
#include "board/board_window.h"
#include "board/capture_bytes.h"
#include "desktop/desktop_identity.h"
#include "platform/device_name.h"

TCaptureFeeder::TCaptureFeeder(const TStreamBytes& Capture, TBoardModel& Model, TBoardWindow& Window, QObject* Parent)
    : QObject(Parent), FCapture(Capture), FModel(Model), FWindow(Window), FTimer(new QTimer(this)) {
  // With an interval of 0 the timer fires once the waiting events are handled, so the window stays
  // responsive between pieces.
  FTimer->setInterval(0);
  connect(FTimer, &QTimer::timeout, this, &TCaptureFeeder::FeedPiece);
}

void TCaptureFeeder::Start() { FTimer->start(); }

void TCaptureFeeder::FeedPiece() {
  const QLocale Locale = QLocale::system();
  const std::string Piece = FCapture.Read(FOffset, PieceBytes);
  FModel.Feed(Piece);
  FOffset += Piece.size();
  FWindow.CountBytes(Piece.size());
  // An empty read ends the feeding too; otherwise the timer would fire forever at the same offset.
  // 2,621,440 bytes take two full pieces and one of 524,288.
  const bool End = Piece.empty() || FOffset >= FCapture.End();
  if (!End) {
    FWindow.ShowDecoded(QString("%1 of %2 bytes so far")
                            .arg(Locale.toString(static_cast<qulonglong>(FOffset)),
                                 Locale.toString(static_cast<qulonglong>(FCapture.End()))));
    FWindow.ScheduleRefresh();
    return;
  }
  FTimer->stop();
  FModel.Finish();
  // Set before Finished is emitted, so a slot that asks Done() gets true.
  FDone = true;
  FWindow.ShowDecoded(FOffset == FCapture.End()
                          ? QString("all %1 bytes").arg(Locale.toString(static_cast<qulonglong>(FOffset)))
                          : QString("%1 of %2 bytes: the capture could not be read further")
                                .arg(Locale.toString(static_cast<qulonglong>(FOffset)),
                                     Locale.toString(static_cast<qulonglong>(FCapture.End()))));
  FWindow.Refresh();
  emit Finished();
}

int RunCaptureView(int argc, char** argv, const TBoardOptions& Options) {
  const QString Path = QString::fromLocal8Bit(Options.ViewPath.c_str());
  TCaptureBytes Capture;
  QString Error;
  // Comes before QApplication, so an unreadable file is reported even where no display is
  // available.
  if (!Capture.Open(Path, Error)) {
    std::fprintf(stderr, "velquor_board: cannot read %s: %s\n", platform::LegibleDevicePath(Options.ViewPath).c_str(),
                 Error.toLocal8Bit().constData());
    return BoardExitUsage;
  }
  QApplication App(argc, argv);
#ifndef _WIN32
  Q_INIT_RESOURCE(velquor_board_ui_icons);  // the window icon
#endif
  SetDesktopIdentity(QStringLiteral("org.velquor.VirtualBoard"));
  TBoardModel Model;
  TBoardWindow Window(Model, QString::fromStdString(platform::LegibleDevicePath(Options.ViewPath)), &Capture);
  TCaptureFeeder Feeder(Capture, Model, Window);
  // A stop by a signal ends the loop without closing the window.
  QObject::connect(&App, &QCoreApplication::aboutToQuit, &Window, [&Window] { Window.SaveSplitters(); });
  Window.show();
  Feeder.Start();
  return App.exec() == 0 ? BoardExitClean : BoardExitHadErrors;
}
