/*
 * Runs the mixer window inside the test process on a clock the test owns, and turns a board's
 * bytes or a child's report lines into comparable values.
 */
#include "tests/faults/mixer_run.h"

#include <QEventLoop>
#include <QTimer>

#include "app/mix_demo.h"
#include "serial/simple232.h"

namespace velquor::faults {

namespace {
// A clock value far from zero, and the step that leaves the start-up guard.
constexpr std::int64_t kStartTick = 5000000;
constexpr std::int64_t kAfterStartupMs = 1000;
}  // namespace

TMixerRun::TMixerRun(const std::vector<std::string>& PortTable) : FTable(PortTable), FTick(kStartTick) {}

TMixerRun::~TMixerRun() {
  // The window goes first, while the port is still open; left to member destruction, it would
  // outlive ComClose.
  FWindow.reset();
  ComClose();
}

TStartupAnswers TMixerRun::Start() {
  velquor::test::TStartupAnswerer answerer;
  FWindow = std::make_unique<TfrmMain>([this] { return FTick; });
  // The window's clock lambda reads this field, so its time goes from 5000000 to 5001000 before it
  // is shown.
  FTick += kAfterStartupMs;
  FWindow->show();
  return answerer.Answers();
}

void TMixerRun::RunEvents(int Ms) {
  QEventLoop loop;
  QTimer::singleShot(Ms, &loop, &QEventLoop::quit);
  loop.exec();
}

TBoardState DecodedByBoard(std::string_view Bytes) {
  TBoardModel board;
  board.Feed(Bytes);
  board.Finish();
  return board.State();
}

bool ReadMixerReport(velquor::test::TChildProcess& Mixer, std::map<std::string, std::string>& Report,
                     int TimeoutMs) {
  std::string Line;
  while (Mixer.ReadLine(Line, TimeoutMs)) {
    if (Line == "ready") return true;
    const auto Space = Line.find(' ');
    // "open 0" stores "0" under "open"; a line without a space stores an empty value.
    Report[Line.substr(0, Space)] = Space == std::string::npos ? "" : Line.substr(Space + 1);
  }
  return false;
}

}  // namespace velquor::faults
