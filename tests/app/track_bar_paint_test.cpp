// A fader reads as a level: the track bar, whose position 0 (+12 dB) stands
// at the top, is painted in every style exactly as an ordinary vertical
// slider is at the mirrored value, so that a style that fills the groove
// fills it from the bottom (-60 dB) up to the thumb, and a style that fills
// nothing stays unfilled. The real track bar painted on the offscreen
// platform in each style that Qt has here.
#include <QImage>
#include <QSlider>
#include <QStyle>
#include <QStyleFactory>
#include <memory>
#include <gtest/gtest.h>

#include "app/track_bar.h"

namespace {

constexpr int kWidth = 22;
constexpr int kHeight = 150;

QImage Painted(QSlider& slider, QStyle* style, int value) {
  slider.setStyle(style);
  slider.setRange(0, 1000);
  slider.resize(kWidth, kHeight);
  slider.setValue(value);
  return slider.grab().toImage();
}

TEST(TrackBarPaintTest, TheTrackBarLooksLikeAFaderAtItsLevelInEveryStyle) {
  for (const QString& key : QStyleFactory::keys()) {
    std::unique_ptr<QStyle> style(QStyleFactory::create(key));
    ASSERT_NE(style, nullptr) << key.toStdString();
    for (int position : {0, 42, 500, 958, 1000}) {
      TTrackBar trackBar;
      QSlider fader(Qt::Vertical);  // its minimum at the bottom, filled from there
      EXPECT_EQ(Painted(trackBar, style.get(), position), Painted(fader, style.get(), 1000 - position))
          << key.toStdString() << " at position " << position;
    }
  }
}

// Fusion, the style of the offscreen platform, fills a groove: a fill from
// the wrong end would show there.
TEST(TrackBarPaintTest, FusionFillsTheGrooveBelowTheThumbOnly) {
  std::unique_ptr<QStyle> fusion(QStyleFactory::create("Fusion"));
  ASSERT_NE(fusion, nullptr);
  TTrackBar quiet, loud;
  const QImage atBottom = Painted(quiet, fusion.get(), 1000), atTop = Painted(loud, fusion.get(), 0);
  const int row = kHeight / 2;
  EXPECT_NE(atBottom.copy(0, row, kWidth, 1), atTop.copy(0, row, kWidth, 1))
      << "-60 dB and +12 dB look the same half-way up the groove";
}

}  // namespace
