// The floor for the mixer's peak memory: a bare Qt 6 window program, the
// mixer window's size, shown and settled as the mixer is, then its peak
// resident size printed. script/bench runs it beside velquor_bench_mixer_memory.
// With --label the window shows one text label, so the floor includes what
// Qt loads to draw any text at all (fonts and their configuration).
#include <QApplication>
#include <QLabel>
#include <QWidget>
#include <cstring>
#include <stdlib.h>

#include "bench/peak_report.h"

namespace {
constexpr int kWidth = 337;
constexpr int kHeight = 265;
}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle("Bare window");
  window.setFixedSize(kWidth, kHeight);
  if (argc > 1 && std::strcmp(argv[1], "--label") == 0) new QLabel("Ch. 1", &window);
  window.show();
  return velquor::bench::SettleAndPrintPeak();
}
