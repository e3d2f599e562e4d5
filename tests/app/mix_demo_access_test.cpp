// What a user reads from the window and what a screen reader announces: every
// dB label shows its whole text at every slider position in the C and the
// German locale, in the window's own font, the labels centred under their
// sliders without overlapping; and each control has an accessible name, the
// sliders a value read as dB. Through QAccessible on the offscreen platform.
#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleActionInterface>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

#include "mixer/fader_law.h"
#include "mixer/gain_law.h"
#include "tests/app/mixer_window.h"

using namespace velquor::test;

namespace {

// Starts the mixer window through the MixerWindowTest fixture, acts on its controls and reads back
// geometry, accessible texts and the bytes sent. Controls are fetched by object name, and one
// table ties each slider to its label and spoken name. Wire hands over the bytes gathered since
// its previous call, so a test empties it after StartMixer before judging what an action sent.
// Expected gains rest on one scale: 1000 slider steps cover 72 dB, from 12.0 at position 0 down to
// -60.0 at 1000, so position p stands for 12 - 0.072 * p dB.
struct Column {
  const char* slider;
  const char* label;
  const char* name;
};

// Listed from left to right as they stand in the window: the overlap check compares each label
// with the entry before it, so the order of the rows matters.
const Column kColumns[] = {
    {"tbCh1", "lbCh1", "Channel 1 gain"}, {"tbCh2", "lbCh2", "Channel 2 gain"}, {"tbCh3", "lbCh3", "Channel 3 gain"},
    {"tbCh4", "lbCh4", "Channel 4 gain"}, {"tbSum", "lbSum", "Sum gain"},       {"tbMon", "lbMon", "Monitor gain"},
};

TEST_F(MixerWindowTest, EveryLabelShowsEveryTextWholeInTheCAndTheGermanLocale) {
  StartMixer();
  // The two locales differ in the decimal separator, a point in C and a comma in German, so the
  // same level can need a different width.
  const QLocale locales[] = {QLocale::c(), QLocale(QLocale::German, QLocale::Germany)};
  for (const Column& column : kColumns) {
    auto* label = Control<QLabel>(column.label);
    for (const QLocale& locale : locales) {
      // Starts again for each locale, so that a failure names the widest text of that label in
      // that locale.
      int widest = 0;
      QString widestText;
      for (int position = kSliderPositionMin; position <= kSliderPositionMax; ++position) {
        // The text goes straight into the label and the slider stays where it is, so the loop can
        // try 1001 texts without moving a fader.
        label->setText(LevelLabel(LevelOfPosition(position), locale));
        // What the label needs for its text in its font, against what it has.
        if (label->sizeHint().width() > widest) {
          widest = label->sizeHint().width();
          widestText = label->text();
        }
      }
      // Compared once after the loop with the widest text found: one failure per label and locale
      // instead of one for each position that is cut.
      EXPECT_LE(widest, label->contentsRect().width())
          << column.label << " cuts \"" << widestText.toStdString() << "\" in " << label->font().family().toStdString();
    }
  }
}

TEST_F(MixerWindowTest, TheLabelsKeepTheirTopsAndStandCentredUnderTheirSlidersApart) {
  StartMixer();
  EXPECT_EQ(FWindow->size(), QSize(337, 265));
  // A default QRect is null and intersects nothing, so the first column passes the overlap check
  // without a special case.
  QRect previous;
  for (const Column& column : kColumns) {
    // geometry() is relative to the parent widget; comparing label, slider and window rectangles
    // relies on both controls using the window's own coordinates.
    const QRect label = Control<QLabel>(column.label)->geometry();
    const QRect slider = Control<QSlider>(column.slider)->geometry();
    EXPECT_EQ(label.top(), 240) << column.label;
    // left + right is twice the centre, which keeps half pixels that an integer division would
    // drop: 10..20 gives 30 and 10..21 gives 31, so those two would count as off centre.
    EXPECT_EQ(label.left() + label.right(), slider.left() + slider.right()) << column.label << " off centre";
    EXPECT_TRUE(FWindow->rect().contains(label)) << column.label;
    EXPECT_FALSE(label.intersects(previous)) << column.label << " overlaps its left neighbour";
    // The mask leaves out the vertical flags, which alignment() returns in the same value.
    EXPECT_EQ(Control<QLabel>(column.label)->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    previous = label;
  }
}

TEST_F(MixerWindowTest, TheHeadingsAreSizedToTheirTextsOnceTheWindowShows) {
  StartMixer();
  for (const char* name : {"lbHdCh1", "lbHdCh2", "lbHdCh3", "lbHdCh4", "lbHdSum", "lbMonitor"}) {
    auto* heading = Control<QLabel>(name);
    // Keeps the next check from passing on a heading that has no width at all.
    EXPECT_GT(heading->width(), 0) << name;
    EXPECT_EQ(heading->width(), heading->sizeHint().width()) << name;
    EXPECT_EQ(heading->height(), 13) << name;
  }
}

TEST_F(MixerWindowTest, EachSliderIsNamedAndReadsItsGainInDb) {
  StartMixer();
  Wire();
  for (const Column& column : kColumns) {
    auto* slider = Control<QSlider>(column.slider);
    QAccessibleInterface* access = QAccessible::queryAccessibleInterface(slider);
    ASSERT_NE(access, nullptr) << column.slider;
    EXPECT_EQ(access->role(), QAccessible::Slider) << column.slider;
    EXPECT_EQ(access->text(QAccessible::Name).toStdString(), column.name);
    // The start position 166 stands for 12 - 11.952 = 0.048 dB, which one decimal shows as 0.0.
    EXPECT_EQ(access->text(QAccessible::Value).toStdString(), ExpectedLabel("0.0 dB")) << column.slider;
    // Position 219 stands for 12 - 219 * 0.072 = -3.768 dB: the texts round it to -3.8, while the
    // value interface below gives it unrounded.
    slider->setValue(219);
    EXPECT_EQ(access->text(QAccessible::Value).toStdString(), ExpectedLabel("-3.8 dB")) << column.slider;
    EXPECT_EQ(access->text(QAccessible::Description).toStdString(), ExpectedLabel("-3.8 dB")) << column.slider;
    QAccessibleValueInterface* value = access->valueInterface();
    ASSERT_NE(value, nullptr) << column.slider;
    EXPECT_NEAR(value->currentValue().toDouble(), -3.768, 1e-4) << column.slider;
    EXPECT_DOUBLE_EQ(value->minimumValue().toDouble(), -60.0);
    EXPECT_DOUBLE_EQ(value->maximumValue().toDouble(), 12.0);
    // One slider step: 72 dB over 1000 positions.
    EXPECT_NEAR(value->minimumStepSize().toDouble(), 0.072, 1e-9);
  }
}

// A gain set through the value interface goes to the nearest position; a
// gain halfway between two goes to the louder one, as from every other
// surface (7.5 dB lies halfway between positions 62 and 63, -10.5 dB
// between 312 and 313).
struct AccessibleSetCase {
  // The gain asked for; it may lie outside the track's -60 to 12 dB, and is then held at the
  // nearer end.
  double gainDb;
  int position;
  // The text of the position reached, not of the gain asked for: -80 dB ends at position 1000 and
  // reads -60.0 dB.
  const char* label;
};

// Each gain turns into the position (12 - gain) / 0.072, rounded. For -6.06 dB that is 250.83, so
// 251, whose own gain of -6.072 reads -6.1 dB. For 7.5 dB it is exactly 62.5, and the lower
// number, 62, is the louder one.
TEST_F(MixerWindowTest, ASliderSetThroughItsAccessibleValueGoesToTheNearestPositionAndSendsItsRound) {
  StartMixer();
  Wire();
  const AccessibleSetCase cases[] = {
      {-60.0, 1000, "-60.0 dB"}, {-24.0, 500, "-24.0 dB"}, {12.0, 0, "12.0 dB"},    {-6.06, 251, "-6.1 dB"},
      {-80.0, 1000, "-60.0 dB"}, {15.0, 0, "12.0 dB"},     {-6.0, 250, "-6.0 dB"},    {7.5, 62, "7.5 dB"},
      {-10.5, 312, "-10.5 dB"},
  };
  QAccessibleInterface* access = QAccessible::queryAccessibleInterface(Control<QSlider>("tbSum"));
  ASSERT_NE(access->valueInterface(), nullptr);
  // Where the start-up leaves the fader; each pass compares with the position before it to know
  // whether a round is due.
  int previous = 166;
  for (const AccessibleSetCase& c : cases) {
    access->valueInterface()->setCurrentValue(c.gainDb);
    EXPECT_EQ(Control<QSlider>("tbSum")->value(), c.position) << c.gainDb;
    // The same gain through the shared conversion, so that the accessible route and the other
    // surfaces can't drift apart.
    EXPECT_EQ(PositionOfGainDb(c.gainDb), c.position) << c.gainDb << " as the other surfaces take it";
    EXPECT_EQ(Label("lbSum"), ExpectedLabel(c.label)) << c.gainDb;
    EXPECT_EQ(access->text(QAccessible::Value).toStdString(), ExpectedLabel(c.label)) << c.gainDb;
    // The value read back is the gain of the position reached, so a gain between two positions
    // doesn't come back as it was set.
    EXPECT_DOUBLE_EQ(access->valueInterface()->currentValue().toDouble(),
                     kGainDbSpan * LevelOfPosition(c.position) + kGainDbMin)
        << c.gainDb;
    // One round for a new position, none for the same one.
    EXPECT_EQ(Wire().size(), c.position == previous ? 0 : kRoundBytes) << c.gainDb;
    previous = c.position;
  }
  // The loop counts bytes only; this last move, from 312 to 1000, checks their content: the sum is
  // the fifth value and the other five faders still stand at 166.
  access->valueInterface()->setCurrentValue(-60.0);
  EXPECT_EQ(Wire(), Round(Values({kAt166, kAt166, kAt166, kAt166, kBottom, kAt166})));
}

TEST_F(MixerWindowTest, IncreaseRaisesTheGainAndDecreaseLowersIt) {
  StartMixer();
  Wire();
  auto* slider = Control<QSlider>("tbCh2");
  QAccessibleInterface* access = QAccessible::queryAccessibleInterface(slider);
  QAccessibleValueInterface* value = access->valueInterface();
  ASSERT_NE(value, nullptr);
  // What a bridge does for the actions it offers on a value: one step.
  const double step = value->minimumStepSize().toDouble();
  // Positions count downwards as the gain rises: 0.048 + 0.072 = 0.12 dB is position 165, one less
  // than 166.
  value->setCurrentValue(value->currentValue().toDouble() + step);
  EXPECT_EQ(slider->value(), 165);
  EXPECT_EQ(Wire(), Round(Values({kAt166, kAt165, kAt166, kAt166, kAt166, kAt166})));
  value->setCurrentValue(value->currentValue().toDouble() - step);
  // Two steps down from 165 pass the starting point and end at 167, so the lowering is seen on its
  // own and not just as an undo of the raise.
  value->setCurrentValue(value->currentValue().toDouble() - step);
  EXPECT_EQ(slider->value(), 167);
}

TEST_F(MixerWindowTest, TheMonitorButtonsAreNamedForTheirSourcesWithoutACaption) {
  StartMixer();
  const std::pair<const char*, const char*> buttons[] = {
      {"rbMon1", "Monitor source: channel 1"}, {"rbMon2", "Monitor source: channel 2"},
      {"rbMon3", "Monitor source: channel 3"}, {"rbMon4", "Monitor source: channel 4"},
      {"rbMonMix", "Monitor source: the mix"}};
  for (auto [name, spoken] : buttons) {
    auto* button = Control<QRadioButton>(name);
    // With no caption on the button, the spoken name has to be set separately; this holds the
    // caption empty, so the name below can't come from it.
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
  EXPECT_TRUE(mute->state().checkable);
  EXPECT_FALSE(mute->state().checked);
  QTest::mouseClick(muteButton, Qt::LeftButton);
  // The caption says what the next click does; a screen reader hears the
  // button as Mute, now checked, and what a click does.
  EXPECT_EQ(muteButton->text(), "Unmute");
  EXPECT_EQ(mute->text(QAccessible::Name).toStdString(), "Mute");
  EXPECT_EQ(mute->text(QAccessible::Description).toStdString(), "Unmute the outputs");
  // Muted shows as pressed, to the eye and to a screen reader.
  EXPECT_TRUE(mute->state().checked);
  // The widget's own checked state is tested beside the accessible one, since the two are read
  // through different interfaces.
  EXPECT_TRUE(muteButton->isChecked());
  QTest::mouseClick(muteButton, Qt::LeftButton);
  EXPECT_FALSE(mute->state().checked);
  EXPECT_EQ(muteButton->text(), "Mute");
}

TEST_F(MixerWindowTest, MuteToggledByAScreenReaderMutesAsAClickDoes) {
  StartMixer();
  Wire();
  auto* muteButton = Control<QPushButton>("btMute");
  QAccessibleInterface* mute = QAccessible::queryAccessibleInterface(muteButton);
  ASSERT_NE(mute->actionInterface(), nullptr);
  // Asserted before the action is used, so that a missing toggle is reported here and not as a
  // mute that failed.
  ASSERT_TRUE(mute->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));
  mute->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
  EXPECT_EQ(muteButton->text(), "Unmute");
  EXPECT_TRUE(mute->state().checked);
  // The length is given because the frame contains zero bytes: built from the bare literal, the
  // string would end after its first byte. The sixth byte is 1 for muted and 0 for unmuted.
  EXPECT_EQ(Wire(), std::string("\x1B\x00\xF1\x02\x00\x01\x1B\x01", 8));
  mute->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
  EXPECT_EQ(muteButton->text(), "Mute");
  EXPECT_EQ(Wire(), std::string("\x1B\x00\xF1\x02\x00\x00\x1B\x01", 8));
}

struct EnterCase {
  const char* button;
  int key;
  const char* sent;  // the frame the press sends, its first payload bytes
};

// A Qt push button answers to Space by itself, while Return and Enter depend on more than the
// focus, so both keys are tested. The order of the cases matters: Return mutes, Enter on the
// keypad unmutes, and the caption is therefore back at Mute at the end.
TEST_F(MixerWindowTest, EnterAndReturnPressTheFocusedButton) {
  StartMixer();
  Wire();
  const EnterCase cases[] = {{"btMute", Qt::Key_Return, "\x1B\x00\xF1\x02\x00\x01"},
                             {"btMute", Qt::Key_Enter, "\x1B\x00\xF1\x02\x00\x00"},
                             {"btReset", Qt::Key_Return, "\x1B\x00\xF1\x00\x00\x00"}};
  for (const EnterCase& c : cases) {
    auto* button = Control<QPushButton>(c.button);
    button->setFocus();
    QTest::keyClick(button, static_cast<Qt::Key>(c.key));
    // Six bytes are enough to tell the frames apart, and the explicit length carries the
    // comparison past the zero bytes in them.
    EXPECT_EQ(Wire().substr(0, 6), std::string(c.sent, 6)) << c.button << " key " << c.key;
  }
  EXPECT_EQ(Control<QPushButton>("btMute")->text(), "Mute");
}

TEST_F(MixerWindowTest, TheMonitorButtonsFormANamedGroupThatTheArrowsWalkInOrder) {
  StartMixer();
  const char* order[] = {"rbMon1", "rbMon2", "rbMon3", "rbMon4", "rbMonMix"};
  QWidget* group = Control<QRadioButton>("rbMon1")->parentWidget();
  QAccessibleInterface* access = QAccessible::queryAccessibleInterface(group);
  ASSERT_NE(access, nullptr);
  EXPECT_EQ(access->role(), QAccessible::Grouping);
  EXPECT_EQ(access->text(QAccessible::Name).toStdString(), "Monitor source");
  // Asserted, as the loop below dereferences child(i) for five children.
  ASSERT_EQ(access->childCount(), 5);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(access->child(i)->object(), Control<QRadioButton>(order[i])) << order[i];
    EXPECT_EQ(Control<QRadioButton>(order[i])->parentWidget(), group) << order[i];
  }
  // Each key from each button: the next or previous in order, wrapping;
  // the button reached is checked and sends its round.
  struct {
    int key;
    // Added to the index in order: 1 for the next button, -1 for the previous one.
    int step;
  } const keys[] = {{Qt::Key_Right, 1}, {Qt::Key_Down, 1}, {Qt::Key_Left, -1}, {Qt::Key_Up, -1}};
  for (auto [key, step] : keys) {
    for (int from = 0; from < 5; ++from) {
      auto* start = Control<QRadioButton>(order[from]);
      start->setFocus();
      // Checking the start button can send a round of its own, so the wire is emptied after it and
      // before the key.
      start->setChecked(true);
      Wire();
      QTest::keyClick(start, static_cast<Qt::Key>(key));
      // Adding 5 keeps the sum from going negative: from 0 with step -1 it is 4, the mix button,
      // and from 4 with step 1 it is 10, which wraps to 0.
      const char* expected = order[(from + step + 5) % 5];
      EXPECT_EQ(FWindow->focusWidget(), Control<QRadioButton>(expected))
          << "key " << key << " from " << order[from];
      EXPECT_TRUE(Control<QRadioButton>(expected)->isChecked()) << expected;
      // The size of exactly one round: a key that also sent a round for a button in between would
      // show up here.
      EXPECT_EQ(Wire().size(), kRoundBytes) << "key " << key << " from " << order[from];
    }
  }
}

}  // namespace
