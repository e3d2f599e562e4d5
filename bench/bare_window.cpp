// The floors for the mixer's peak memory: a Qt 6 window program the mixer
// window's size, shown and settled as the mixer is, then its peak resident
// size printed. script/bench runs it beside velquor_bench_mixer_memory.
//   (no option)  a bare window
//   --label      with one text label: what Qt loads to draw any text at all
//   --sliders    with six vertical sliders and six labels under them, in the
//                mixer window's font: the floor that the mixer is held to
#include <QApplication>
#include <QLabel>
#include <QSlider>
#include <QWidget>
#include <cstring>
#include <stdlib.h>

#include "bench/peak_report.h"

namespace {
constexpr int kWidth = 337;
constexpr int kHeight = 265;
constexpr int kColumns = 6;
constexpr int kColumnStep = 50;

bool Option(int argc, char** argv, const char* name) { return argc > 1 && std::strcmp(argv[1], name) == 0; }
}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle("Bare window");
  window.setFixedSize(kWidth, kHeight);
  if (Option(argc, argv, "--label")) new QLabel("Ch. 1", &window);
  if (Option(argc, argv, "--sliders")) {
    QFont font;
    font.setFamilies({"Tahoma", "DejaVu Sans Condensed", "Liberation Sans Narrow"});
    font.setPixelSize(11);
    window.setFont(font);
    for (int column = 0; column < kColumns; ++column) {
      auto* slider = new QSlider(Qt::Vertical, &window);
      slider->setGeometry(19 + column * kColumnStep, 88, 22, 150);
      slider->setRange(0, 1000);
      slider->setValue(166);
      (new QLabel("0.0 dB", &window))->setGeometry(8 + column * kColumnStep, 240, 44, 13);
    }
  }
  window.show();
  return velquor::bench::SettleAndPrintPeak();
}
