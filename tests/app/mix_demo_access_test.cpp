// What a user reads from the window and what a screen reader announces: every
// dB label shows its whole text at every slider position in the C and the
// German locale, in the window's own font, the labels centred under their
// sliders without overlapping; and each control has an accessible name, the
// sliders a value read as dB. Through QAccessible on the offscreen platform.
#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

#include "mixer/gain_law.h"
#include "tests/app/mixer_window.h"
#include "tests/support/under_wine.h"

using namespace velquor::test;

namespace {

struct Column {
  const char* slider;
  const char* label;
  const char* name;
};

const Column kColumns[] = {
    {"tbCh1", "lbCh1", "Channel 1 gain"}, {"tbCh2", "lbCh2", "Channel 2 gain"}, {"tbCh3", "lbCh3", "Channel 3 gain"},
    {"tbCh4", "lbCh4", "Channel 4 gain"}, {"tbSum", "lbSum", "Sum gain"},       {"tbMon", "lbMon", "Monitor gain"},
};

TEST_F(MixerWindowTest, EveryLabelShowsEveryTextWholeInTheCAndTheGermanLocale) {
  if (RunningUnderWine())
    GTEST_SKIP() << "under Wine a label's size hint is twice its text's width (88 pixels for \"-10.0 dB\" in "
                    "Tahoma), on the offscreen and the Windows platform alike; Windows itself is not measured here";
  StartMixer();
  const QLocale locales[] = {QLocale::c(), QLocale(QLocale::German, QLocale::Germany)};
  for (const Column& column : kColumns) {
    auto* label = Control<QLabel>(column.label);
    for (const QLocale& locale : locales) {
      int widest = 0;
      QString widestText;
      for (int position = kSliderPositionMin; position <= kSliderPositionMax; ++position) {
        label->setText(LevelLabel(LevelOfPosition(position), locale));
        // What the label needs for its text in its font, against what it has.
        if (label->sizeHint().width() > widest) {
          widest = label->sizeHint().width();
          widestText = label->text();
        }
      }
      EXPECT_LE(widest, label->contentsRect().width())
          << column.label << " cuts \"" << widestText.toStdString() << "\" in " << label->font().family().toStdString();
    }
  }
}

TEST_F(MixerWindowTest, TheLabelsKeepTheirTopsAndStandCentredUnderTheirSlidersApart) {
  StartMixer();
  EXPECT_EQ(FWindow->size(), QSize(337, 265));
  QRect previous;
  for (const Column& column : kColumns) {
    const QRect label = Control<QLabel>(column.label)->geometry();
    const QRect slider = Control<QSlider>(column.slider)->geometry();
    EXPECT_EQ(label.top(), 240) << column.label;
    EXPECT_EQ(label.left() + label.right(), slider.left() + slider.right()) << column.label << " off centre";
    EXPECT_TRUE(FWindow->rect().contains(label)) << column.label;
    EXPECT_FALSE(label.intersects(previous)) << column.label << " overlaps its left neighbour";
    EXPECT_EQ(Control<QLabel>(column.label)->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    previous = label;
  }
}

TEST_F(MixerWindowTest, TheHeadingsAreSizedToTheirTextsOnceTheWindowShows) {
  StartMixer();
  for (const char* name : {"lbHdCh1", "lbHdCh2", "lbHdCh3", "lbHdCh4", "lbHdSum", "lbMonitor"}) {
    auto* heading = Control<QLabel>(name);
    EXPECT_GT(heading->width(), 0) << name;
    EXPECT_EQ(heading->width(), heading->sizeHint().width()) << name;
    EXPECT_EQ(heading->height(), 13) << name;
  }
}

TEST_F(MixerWindowTest, EachSliderIsNamedAndReadsItsPositionInDb) {
  StartMixer();
  Wire();
  for (const Column& column : kColumns) {
    auto* slider = Control<QSlider>(column.slider);
    QAccessibleInterface* access = QAccessible::queryAccessibleInterface(slider);
    ASSERT_NE(access, nullptr) << column.slider;
    EXPECT_EQ(access->role(), QAccessible::Slider) << column.slider;
    EXPECT_EQ(access->text(QAccessible::Name).toStdString(), column.name);
    EXPECT_EQ(access->text(QAccessible::Value).toStdString(), ExpectedLabel("0.0 dB")) << column.slider;
    slider->setValue(219);
    EXPECT_EQ(access->text(QAccessible::Value).toStdString(), ExpectedLabel("-3.8 dB")) << column.slider;
    ASSERT_NE(access->valueInterface(), nullptr) << column.slider;
    EXPECT_EQ(access->valueInterface()->currentValue().toInt(), 219);
    EXPECT_EQ(access->valueInterface()->minimumValue().toInt(), 0);
    EXPECT_EQ(access->valueInterface()->maximumValue().toInt(), 1000);
  }
}

TEST_F(MixerWindowTest, ASliderSetThroughItsAccessibleValueSendsItsRound) {
  StartMixer();
  Wire();
  QAccessibleInterface* access = QAccessible::queryAccessibleInterface(Control<QSlider>("tbSum"));
  ASSERT_NE(access->valueInterface(), nullptr);
  access->valueInterface()->setCurrentValue(1000);
  EXPECT_EQ(Wire(), Round(Values({kAt166, kAt166, kAt166, kAt166, kBottom, kAt166})));
  EXPECT_EQ(Label("lbSum"), ExpectedLabel("-60.0 dB"));
}

TEST_F(MixerWindowTest, TheMonitorButtonsAreNamedForTheirSourcesWithoutACaption) {
  StartMixer();
  const std::pair<const char*, const char*> buttons[] = {
      {"rbMon1", "Monitor source: channel 1"}, {"rbMon2", "Monitor source: channel 2"},
      {"rbMon3", "Monitor source: channel 3"}, {"rbMon4", "Monitor source: channel 4"},
      {"rbMonMix", "Monitor source: the mix"}};
  for (auto [name, spoken] : buttons) {
    auto* button = Control<QRadioButton>(name);
    EXPECT_EQ(button->text(), "") << name;
    QAccessibleInterface* access = QAccessible::queryAccessibleInterface(button);
    ASSERT_NE(access, nullptr) << name;
    EXPECT_EQ(access->role(), QAccessible::RadioButton) << name;
    EXPECT_EQ(access->text(QAccessible::Name).toStdString(), spoken);
  }
}

TEST_F(MixerWindowTest, ResetAndMuteSayWhatAClickDoes) {
  StartMixer();
  QAccessibleInterface* reset = QAccessible::queryAccessibleInterface(Control<QPushButton>("btReset"));
  EXPECT_EQ(reset->text(QAccessible::Name).toStdString(), "Reset");
  EXPECT_EQ(reset->text(QAccessible::Description).toStdString(), "Reload the mixing program");
  auto* muteButton = Control<QPushButton>("btMute");
  QAccessibleInterface* mute = QAccessible::queryAccessibleInterface(muteButton);
  EXPECT_EQ(mute->text(QAccessible::Name).toStdString(), "Mute");
  EXPECT_EQ(mute->text(QAccessible::Description).toStdString(), "Mute the outputs");
  QTest::mouseClick(muteButton, Qt::LeftButton);
  EXPECT_EQ(mute->text(QAccessible::Name).toStdString(), "Unmute");
  EXPECT_EQ(mute->text(QAccessible::Description).toStdString(), "Unmute the outputs");
}

}  // namespace
