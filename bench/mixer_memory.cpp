// The mixer's peak memory after start-up: the program entry's steps (the
// application, TfrmMain with its whole start-up on a real clock, the second
// port dialog form, the window shown), with COM1 a drained pseudo-terminal
// and the port dialog answered with OK; then its peak resident size printed.
#include <QApplication>
#include <memory>
#include <stdlib.h>

#include "app/mix_demo.h"
#include "bench/drained_port.h"
#include "bench/peak_report.h"
#include "serial/comselect.h"
#include "tests/support/startup_answerer.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  QApplication::setApplicationName("Velquor Mixer Demo");
  velquor::bench::TDrainedPort port;
  auto answerer = std::make_unique<velquor::test::TStartupAnswerer>();
  TfrmMain frmMain;
  answerer.reset();
  TfrmComSelect frmComSelect;
  frmMain.show();
  return velquor::bench::SettleAndPrintPeak();
}
