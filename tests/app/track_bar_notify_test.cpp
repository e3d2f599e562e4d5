// The track bars notify as a Windows track bar sends its scroll
// notifications, and each notification is one coefficient round at the far
// end: per key pressed and released, per press beside the thumb (held or
// not), per drag and per press on the thumb. Real key and mouse events on the
// offscreen platform; the rounds are counted in the bytes the board receives.
#include <QKeyEvent>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <string>
#include <vector>
#include <gtest/gtest.h>

#include "mixer/gain_law.h"
#include "tests/app/mixer_window.h"

using namespace velquor::test;

namespace {

std::int32_t At(int position) { return CoefficientOfGainDb(GainDbOfLevel(LevelOfPosition(position))); }

// The round that Ch. 1 at each of positions sends, the other sliders at 166.
std::string RoundsOfCh1(const std::vector<int>& positions) {
  std::string bytes;
  for (int position : positions) bytes += Round(Values({At(position), kAt166, kAt166, kAt166, kAt166, kAt166}));
  return bytes;
}

// Where the style draws the thumb of slider now.
QRect ThumbRect(const QSlider* slider) {
  QStyleOptionSlider option;
  option.initFrom(slider);
  option.orientation = slider->orientation();
  option.minimum = slider->minimum();
  option.maximum = slider->maximum();
  option.sliderPosition = slider->sliderPosition();
  option.sliderValue = slider->value();
  option.singleStep = slider->singleStep();
  option.pageStep = slider->pageStep();
  option.tickPosition = slider->tickPosition();
  // A vertical slider is drawn with the minimum at the bottom unless inverted.
  option.upsideDown = !slider->invertedAppearance();
  return slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
}

class TrackBarNotifyTest : public MixerWindowTest {
protected:
  void SetUp() override {
    StartMixer();
    Wire();
    FSlider = Control<QSlider>("tbCh1");
    FSlider->setFocus();
  }
  // Puts Ch. 1 at position by program and takes its round off the line.
  void StartAt(int position) {
    FSlider->setValue(position);
    Wire();
  }
  // The positions of the rounds on the line now, each checked to be Ch. 1's
  // round at that position; the count is the number of rounds.
  std::vector<int> RoundPositions() {
    const std::string wire = Wire();
    EXPECT_EQ(wire.size() % kRoundBytes, 0u) << "a partial round";
    std::vector<int> positions;
    for (std::size_t offset = 0; offset + kRoundBytes <= wire.size(); offset += kRoundBytes) {
      const std::string round = wire.substr(offset, kRoundBytes);
      // Ch. 1's coefficient is the first value frame's last four bytes.
      std::int32_t value = 0;
      for (int byte = 3; byte >= 0; --byte) value = value * 256 + static_cast<unsigned char>(round[6 + byte]);
      int found = -1;
      for (int position = kSliderPositionMin; position <= kSliderPositionMax && found < 0; ++position)
        if (At(position) == value) found = position;
      EXPECT_EQ(round, RoundsOfCh1({found})) << "a round that is not Ch. 1's at any position";
      positions.push_back(found);
    }
    return positions;
  }
  QSlider* FSlider = nullptr;
};

struct KeyRow {
  Qt::Key key;
  int from;
  int to;
};

TEST_F(TrackBarNotifyTest, ADirectionKeySendsARoundWhenPressedAndAnotherWhenReleased) {
  const KeyRow rows[] = {
      {Qt::Key_Up, 500, 499},        {Qt::Key_Left, 500, 499},       {Qt::Key_Down, 500, 501},
      {Qt::Key_Right, 500, 501},     {Qt::Key_PageUp, 500, 498},     {Qt::Key_PageDown, 500, 502},
      {Qt::Key_Home, 500, 0},        {Qt::Key_End, 500, 1000},
      // At the ends of the range the position stays, and both still notify.
      {Qt::Key_Up, 0, 0},            {Qt::Key_PageUp, 0, 0},         {Qt::Key_Home, 0, 0},
      {Qt::Key_Down, 1000, 1000},    {Qt::Key_PageDown, 1000, 1000}, {Qt::Key_End, 1000, 1000},
  };
  for (const KeyRow& row : rows) {
    StartAt(row.from);
    QTest::keyPress(FSlider, row.key);
    EXPECT_EQ(FSlider->value(), row.to) << row.key << " from " << row.from;
    EXPECT_EQ(RoundPositions(), std::vector<int>{row.to}) << "press of " << row.key << " from " << row.from;
    QTest::keyRelease(FSlider, row.key);
    EXPECT_EQ(RoundPositions(), std::vector<int>{row.to}) << "release of " << row.key << " from " << row.from;
  }
}

TEST_F(TrackBarNotifyTest, AHeldKeySendsARoundPerRepeatAndOneForItsRelease) {
  StartAt(500);
  // A held key arrives as its press, then repeated presses (each with the
  // repeated release that X11 sends between them), then its one release.
  QTest::keyPress(FSlider, Qt::Key_Down);
  for (int repeat = 0; repeat < 2; ++repeat) {
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier, QString(), true);
    QCoreApplication::sendEvent(FSlider, &release);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier, QString(), true);
    QCoreApplication::sendEvent(FSlider, &press);
  }
  QTest::keyRelease(FSlider, Qt::Key_Down);
  EXPECT_EQ(RoundPositions(), (std::vector<int>{501, 502, 503, 503}));
}

TEST_F(TrackBarNotifyTest, OtherKeysSendNothing) {
  StartAt(500);
  for (Qt::Key key : {Qt::Key_A, Qt::Key_Space, Qt::Key_Escape}) QTest::keyClick(FSlider, key);
  EXPECT_EQ(RoundPositions(), std::vector<int>{});
  EXPECT_EQ(FSlider->value(), 500);
}

TEST_F(TrackBarNotifyTest, APressBesideTheThumbPagesOnceAndItsReleaseEndsTheMove) {
  struct PageRow {
    int from;
    bool below;  // pressed below the thumb (towards 1000) or above it
    int to;
  };
  for (const PageRow& row : {PageRow{166, true, 168}, PageRow{500, false, 498}}) {
    StartAt(row.from);
    const QRect thumb = ThumbRect(FSlider);
    const QPoint beside(thumb.center().x(), row.below ? FSlider->height() - 3 : 3);
    ASSERT_FALSE(thumb.contains(beside));
    // No event loop runs between press and release, so no auto-repeat.
    QTest::mousePress(FSlider, Qt::LeftButton, {}, beside);
    EXPECT_EQ(RoundPositions(), std::vector<int>{row.to}) << row.from;
    QTest::mouseRelease(FSlider, Qt::LeftButton, {}, beside);
    EXPECT_EQ(RoundPositions(), std::vector<int>{row.to}) << row.from;
  }
}

TEST_F(TrackBarNotifyTest, APressHeldBesideTheThumbPagesAgainAndAgainUntilReleased) {
  StartAt(166);
  const QPoint below(ThumbRect(FSlider).center().x(), FSlider->height() - 3);
  QTest::mousePress(FSlider, Qt::LeftButton, {}, below);
  // Past the auto-repeat's delay it pages on: wait for the first repeat.
  ASSERT_TRUE(QTest::qWaitFor([&] { return FSlider->value() >= 170; }, 10000)) << FSlider->value();
  QTest::mouseRelease(FSlider, Qt::LeftButton, {}, below);
  const std::vector<int> positions = RoundPositions();
  // One round per page, two positions apart, then one for the release.
  ASSERT_GE(positions.size(), 3u);
  for (std::size_t page = 0; page + 1 < positions.size(); ++page)
    EXPECT_EQ(positions[page], 168 + 2 * static_cast<int>(page)) << page;
  EXPECT_EQ(positions.back(), positions[positions.size() - 2]);
  EXPECT_EQ(FSlider->value(), positions.back());
}

TEST_F(TrackBarNotifyTest, ADragSendsARoundPerNewPositionAndTwoForItsRelease) {
  StartAt(500);
  QPoint point = ThumbRect(FSlider).center();
  QTest::mousePress(FSlider, Qt::LeftButton, {}, point);
  EXPECT_EQ(RoundPositions(), std::vector<int>{}) << "pressing the thumb moves nothing";
  std::vector<int> moved;
  for (int step = 0; step < 3; ++step) {
    point += QPoint(0, 4);
    QTest::mouseMove(FSlider, point);
    moved.push_back(FSlider->value());
    EXPECT_EQ(RoundPositions(), std::vector<int>{moved.back()}) << step;
  }
  EXPECT_GT(moved.front(), 500);
  EXPECT_LT(moved[0], moved[1]);
  EXPECT_LT(moved[1], moved[2]);
  QTest::mouseMove(FSlider, point);  // no new position: no notification
  EXPECT_EQ(RoundPositions(), std::vector<int>{});
  QTest::mouseRelease(FSlider, Qt::LeftButton, {}, point);
  EXPECT_EQ(RoundPositions(), (std::vector<int>{moved.back(), moved.back()}));
}

TEST_F(TrackBarNotifyTest, APressOnTheThumbReleasedWithoutMovingEndsTheMoveOnce) {
  StartAt(500);
  const QPoint point = ThumbRect(FSlider).center();
  QTest::mousePress(FSlider, Qt::LeftButton, {}, point);
  QTest::mouseRelease(FSlider, Qt::LeftButton, {}, point);
  EXPECT_EQ(RoundPositions(), std::vector<int>{500});
}

TEST_F(TrackBarNotifyTest, APositionSetByTheProgramNotifiesOnlyWhenItDiffers) {
  StartAt(500);
  FSlider->setValue(500);
  EXPECT_EQ(RoundPositions(), std::vector<int>{});
  FSlider->setValue(250);
  EXPECT_EQ(RoundPositions(), std::vector<int>{250});
  FSlider->setValue(2000);  // limited to the range
  EXPECT_EQ(RoundPositions(), std::vector<int>{1000});
}

}  // namespace
