// velquor_board --view of a 100 MB capture, in the board's own classes: the
// time from the start to the first screen that shows decoded frames (the
// window painted with the frame log filled), the time until the whole
// capture is decoded and shown, and the peak resident size (VmHWM), which
// the capture's size must not set. The capture (the start-up, then rounds
// of coefficient writes with a stray byte now and then) is made in a
// temporary folder first. Prints "<key> <value>" lines. Qt Widgets, offscreen.
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTemporaryDir>
#include <cstdio>
#include <fstream>
#include <string>

#include "board/board_model.h"
#include "board/board_window.h"
#include "board/capture_bytes.h"
#include "board/capture_view.h"

namespace {

constexpr std::size_t CaptureBytes = std::size_t{100} << 20;

// One round of the twelve coefficients as the mixer writes them, and a stray byte.
std::string Round() {
  std::string Bytes;
  for (int Index = 0; Index < 12; ++Index) {
    Bytes += std::string("\x1B\x00\xF1\x00\x20\x00\x2A\x6B\x01\x01\x1B\x01\x1B\x00\xF1\x00\x20\x20", 18);
    Bytes += static_cast<char>(Index);
    Bytes += std::string("\x01\x00\x00\x1B\x01", 5);
  }
  return Bytes + '\x41';
}

bool WriteCapture(const std::string& Path) {
  std::ofstream Out(Path, std::ios::binary);
  const std::string Piece = Round();
  for (std::size_t Written = 0; Written < CaptureBytes; Written += Piece.size()) Out << Piece;
  return static_cast<bool>(Out.flush());
}

long PeakKiB() {
  std::ifstream Status("/proc/self/status");
  std::string Line;
  while (std::getline(Status, Line))
    if (Line.rfind("VmHWM:", 0) == 0) return std::stol(Line.substr(6));
  return -1;
}

// Notes when the window is first painted with frames in its log.
class TFirstScreen : public QObject {
public:
  TFirstScreen(const TBoardWindow& Window, const QElapsedTimer& Clock) : FWindow(Window), FClock(Clock) {}
  qint64 Ms = -1;
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Ms < 0 && Event->type() == QEvent::Paint && FWindow.Log().Added() > 0) Ms = FClock.elapsed();
    return QObject::eventFilter(Watched, Event);
  }

private:
  const TBoardWindow& FWindow;
  const QElapsedTimer& FClock;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication App(argc, argv);
  QTemporaryDir Folder;
  const QString Path = Folder.filePath("capture.bin");
  if (!Folder.isValid() || !WriteCapture(Path.toStdString())) {
    std::fprintf(stderr, "cannot write the capture\n");
    return 1;
  }
  const long Before = PeakKiB();
  QElapsedTimer Clock;
  Clock.start();
  TCaptureBytes Capture;
  QString Error;
  if (!Capture.Open(Path, Error)) return 1;
  TBoardModel Model;
  TBoardWindow Window(Model, Path, &Capture);
  TFirstScreen First(Window, Clock);
  App.installEventFilter(&First);
  TCaptureFeeder Feeder(Capture, Model, Window);
  QObject::connect(&Feeder, &TCaptureFeeder::Finished, &App, [&] { QApplication::processEvents(); App.quit(); });
  Window.show();
  Feeder.Start();
  App.exec();
  std::printf("view_capture_mb %zu\n", CaptureBytes >> 20);
  std::printf("view_first_screen_ms %lld\n", static_cast<long long>(First.Ms));
  std::printf("view_all_decoded_ms %lld\n", static_cast<long long>(Clock.elapsed()));
  std::printf("view_peak_rss_kb %ld\n", PeakKiB());
  std::printf("view_peak_rss_before_kb %ld\n", Before);
  return First.Ms >= 0 ? 0 : 1;
}
