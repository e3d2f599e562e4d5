#include "board/live_board.h"

#include <QApplication>
#include <QThreadPool>
#include <QTimer>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>

#include "board/board_model.h"
#include "board/board_window.h"
#include "board/capture_recorder.h"
#include "board/pty_host.h"
#include "board/tap_device.h"
#include "board/tap_relay.h"
#include "board/trace_output.h"
#include "board/trace_printer.h"
#include "desktop/desktop_identity.h"
#include "platform/device_name.h"
#include "platform/stop_notifier.h"
#include "platform/stop_signals.h"

namespace {

constexpr int LineStatusIntervalMs = 200;
// Qt's raster painter hands each tall fill to helper threads and waits for
// them; for the few small areas the window repaints five times a second the
// hand-off and the wake-ups cost more than the fill. One helper at most.
constexpr int PaintHelperThreads = 1;

void SayError(const QString& Message) {
  std::fprintf(stderr, "velquor_board: %s\n", Message.toLocal8Bit().constData());
  std::fflush(stderr);
}

std::string_view View(const QByteArray& Bytes) {
  return std::string_view(Bytes.constData(), static_cast<std::size_t>(Bytes.size()));
}

// One direction's recording, if asked for: its file is opened before the
// board starts, and a failed write is told once.
struct TRecording {
  TCaptureRecorder Recorder;
  bool Wanted = false;

  bool Open(const std::string& Path, bool Force) {
    Wanted = !Path.empty();
    std::string Error;
    if (!Wanted || Recorder.Open(Path, Force, Error)) return true;
    SayError(QString::fromLocal8Bit(Error.c_str()));
    return false;
  }
  // Records Bytes; returns the reason when this write failed, empty otherwise.
  QString Record(const QByteArray& Bytes) {
    std::string Error;
    return Recorder.Record(View(Bytes), Error) ? QString() : QString::fromLocal8Bit(Error.c_str());
  }
};

// The tap's device, opened before anything else starts. Returns the exit
// status when it cannot be used, 0 when open (or not tapping).
int OpenTapDevice(const TBoardOptions& Options, TTapDevice& Device) {
  if (!Options.Tapping()) return BoardExitClean;
  QString Error;
  switch (Device.Open(Options.TapDevice, Error)) {
    case TTapDevice::TOpenResult::Opened: return BoardExitClean;
    case TTapDevice::TOpenResult::Unusable: SayError(Error); return BoardExitDeviceUnusable;
    case TTapDevice::TOpenResult::Refused: SayError(Error); return BoardExitDeviceRefused;
  }
  return BoardExitDeviceUnusable;
}

}  // namespace

int RunLiveBoard(int argc, char** argv, const TBoardOptions& Options) {
  // Ctrl+C, SIGTERM and SIGHUP end the board as a closed window does, from
  // here on: the tap device gets its settings back and its lock file goes,
  // the recordings are closed whole.
  platform::CatchStopSignals();
  // The device and the files first: when one cannot be had, nothing starts
  // (and no display is needed to say so).
  TTapDevice Device;
  if (const int Status = OpenTapDevice(Options, Device); Status != BoardExitClean) return Status;
  TRecording FromMixer, FromBoard;
  if (!FromMixer.Open(Options.RecordPath, Options.Force) || !FromBoard.Open(Options.RecordReplyPath, Options.Force))
    return BoardExitUsage;
  QApplication App(argc, argv);
  QThreadPool::globalInstance()->setMaxThreadCount(PaintHelperThreads);
  // The window icon and the tie to the installed desktop entry.
  Q_INIT_RESOURCE(velquor_board_ui_icons);
  SetDesktopIdentity(QStringLiteral("org.velquor.VirtualBoard"));
  platform::TStopNotifier Stop;

  TPtyHost Host(Options.Pace);
  QString Error;
  if (!Host.Open(Error)) {
    SayError(Error);
    return BoardExitHadErrors;
  }
  // A reader of standard output that goes away ends the trace, not the board.
  std::signal(SIGPIPE, SIG_IGN);
  errno = 0;
  std::printf("%s\n", Host.DevicePath().c_str());
  if (std::fflush(stdout) != 0 || std::ferror(stdout))
    SayError(QString("cannot write the device %1 to standard output (%2); the window shows it")
                 .arg(QString::fromStdString(Host.DevicePath()), QString::fromLocal8Bit(std::strerror(errno != 0 ? errno : EIO))));
  TTraceOutput TraceOutput;
  TBoardModel Model;
  TTracePrinter Trace(TraceOutput);
  TBoardWindow Window(Model, QString::fromStdString(Host.DevicePath()));
  if (Options.Trace) Window.AddObserver(&Trace);
  int Exit = BoardExitClean;
  const auto RecordFailed = [&](const QString& Reason) {
    if (Reason.isEmpty()) return;
    SayError(Reason);
    Window.ShowProblem(Reason);
    if (Exit == BoardExitClean) Exit = BoardExitRecordFailed;
  };
  QObject::connect(&Host.Line(), &TFdChannel::Received, &Window, [&](const QByteArray& Bytes) {
    RecordFailed(FromMixer.Record(Bytes));
    Window.Receive(View(Bytes));
    if (Options.Trace) Trace.Flush();
    // A sender holds the device, however late after its open it said so.
    Host.LookAtHolder();
  });
  QObject::connect(&Host.Line(), &TFdChannel::Closed, &Window, [](const QString& Reason) {
    SayError("the mixer's pseudo-terminal failed: " + Reason);
  });

  std::unique_ptr<TTapRelay> Relay;
  std::uint64_t FromBoardBytes = 0;
  QString LineStatus;
  QTimer LineStatusTimer;
  if (Options.Tapping()) {
    const QString DeviceName = QString::fromStdString(platform::LegibleDevicePath(Options.TapDevice));
    LineStatus = QString("%1, %2").arg(DeviceName, TTapDevice::SettingsText());
    Device.StartLine();
    Relay = std::make_unique<TTapRelay>(Host.Line(), Device.Line());
    QObject::connect(&Device.Line(), &TFdChannel::Received, &Window, [&](const QByteArray& Bytes) {
      RecordFailed(FromBoard.Record(Bytes));
      if (Options.Trace) {
        Trace.OnReply(FromBoardBytes, View(Bytes));
        Trace.Flush();
      }
      FromBoardBytes += static_cast<std::uint64_t>(Bytes.size());
    });
    QObject::connect(Relay.get(), &TTapRelay::BoardLineLost, &Window, [&, DeviceName](const QString& Reason) {
      const QString Problem = QString("the board's line %1 went away (%2); the mixer's side stays open and what it "
                                      "sends is still decoded")
                                  .arg(DeviceName, Reason);
      SayError(Problem);
      Window.ShowProblem(Problem);
      LineStatus = QString("%1: lost (%2)").arg(DeviceName, Reason);
      Exit = BoardExitDeviceLost;
    });
    const auto ShowLine = [&] {
      Window.ShowBoardLine(Device.Line().IsClosed() ? LineStatus
                                                    : QString("%1: %2 bytes from the board").arg(LineStatus).arg(FromBoardBytes));
    };
    ShowLine();
    QObject::connect(&LineStatusTimer, &QTimer::timeout, &Window, ShowLine);
    LineStatusTimer.start(LineStatusIntervalMs);
  }

  // Whether a mixer has the device open, told when a program opens or closes it.
  Window.ShowHeldOpen(Host.HeldOpen());
  QObject::connect(&Host, &TPtyHost::HeldOpenChanged, &Window, [&] { Window.ShowHeldOpen(Host.HeldOpen()); });

  // A stop by a signal ends the loop without closing the window.
  QObject::connect(&App, &QCoreApplication::aboutToQuit, &Window, [&Window] { Window.SaveSplitters(); });
  Window.show();
  const int Loop = App.exec();
  Trace.Flush();
  TraceOutput.Finish();
  // A failure during the session says more than the stop that ended it.
  if (Exit != BoardExitClean) return Exit;
  return platform::StopSignal() != 0 ? platform::StoppedExitStatus() : Loop;
}
