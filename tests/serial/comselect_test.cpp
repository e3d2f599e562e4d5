// The port dialog on the offscreen platform, over a port table of real
// pseudo-terminals at COM1, COM3 and COM4 (COM2 has no device).
#include "serial/comselect.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QFontMetrics>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/port_table.h"
#include "serial/simple232.h"
#include "tests/support/port_table_env.h"
#include "tests/support/pseudo_terminal.h"

namespace {

using velquor::test::PseudoTerminal;
using velquor::test::ScopedPortTable;
using velquor::test::ShownDevice;

// Runs the port dialog over real pseudo-terminals and checks its layout, the ports it lists, its
// presets and the selection it hands back. Some tests build a form and read its boxes directly;
// others call SelectComPort, which blocks until the dialog ends, so a TModalDriver made beforehand
// acts from inside. A form takes its list when it is created, so the port table and any open port
// must be set up before it. ComHandle is shared by the whole program: while it holds a port a new
// form lists none, so a test has to close what it opened.
class ComSelectTest : public ::testing::Test {
protected:
  // A fatal assertion leaves a test before its own ComClose. A port left open that way would empty
  // the lists of the tests that follow.
  void TearDown() override {
    if (ComHandle != win32::kInvalidHandle) ComClose();
  }

  PseudoTerminal FPty1;
  PseudoTerminal FPty3;
  PseudoTerminal FPty4;
  // Entries count from COM1, and an empty one leaves its number without a device. Members are
  // built in the order they are declared, so the terminals must stand above the table that reads
  // their paths; they also outlive it.
  ScopedPortTable FTable{{FPty1.DevicePath(), "", FPty3.DevicePath(), FPty4.DevicePath()}};
};

std::vector<std::string> ItemTexts(const QComboBox& Box) {
  std::vector<std::string> Texts;
  for (int i = 0; i < Box.count(); ++i) Texts.push_back(Box.itemText(i).toStdString());
  return Texts;
}

// Reads the port number kept in the item's data, apart from its text. An item without a number
// comes out as 0, which is no COM port, so it shows up in a comparison.
std::vector<int> ItemNumbers(const QComboBox& Box) {
  std::vector<int> Numbers;
  for (int i = 0; i < Box.count(); ++i) Numbers.push_back(Box.itemData(i).toInt());
  return Numbers;
}

std::vector<std::string> ItemToolTips(const QComboBox& Box) {
  std::vector<std::string> Tips;
  for (int i = 0; i < Box.count(); ++i) Tips.push_back(Box.itemData(i, Qt::ToolTipRole).toString().toStdString());
  return Tips;
}

// The index is checked because findText gives -1 for an unknown text, and setting -1 would quietly
// clear the box. The assertion leaves this function but not the calling test. Setting the index
// works on a disabled box too, so it does not show that a user could have made the choice.
void Choose(QComboBox& Box, const char* Text) {
  const int Index = Box.findText(QString::fromLatin1(Text));
  ASSERT_GE(Index, 0) << Text << " is not in " << Box.objectName().toStdString();
  Box.setCurrentIndex(Index);
}

// Runs Action on the port dialog as soon as it is up modally, while the test
// waits inside SelectComPort. A dialog still up after WatchdogMs is rejected,
// so a dialog that ignores its buttons fails the test instead of hanging it.
class TModalDriver {
public:
  static constexpr int WatchdogMs = 10000;

  // To be created before SelectComPort is called: the zero timer waits for an event loop, and the
  // first one to run is the dialog's own. The action is copied into the timer, but what it
  // captures by reference must live until the dialog has ended.
  explicit TModalDriver(std::function<void(TfrmComSelect&)> Action) {
    QTimer::singleShot(0, &FContext, [Action] {
      auto* Form = qobject_cast<TfrmComSelect*>(QApplication::activeModalWidget());
      // The form belongs to SelectComPort, so the test has no pointer to it and looks it up as the
      // active modal widget. If something else is up, the failure is recorded here and the
      // watchdog ends the wait.
      if (!Form) {
        ADD_FAILURE() << "no port dialog is shown modally";
        return;
      }
      Action(*Form);
    });
    FWatchdog.setSingleShot(true);
    QObject::connect(&FWatchdog, &QTimer::timeout, &FContext, [] {
      // Looked up afresh when the time is out, since the form may be gone by then. Casting to
      // QDialog and not to the form lets it close some other modal dialog as well, which would
      // block the test just the same.
      if (auto* Dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        ADD_FAILURE() << "the port dialog was still up; closed by the watchdog";
        Dialog->reject();
      }
    });
    // When the dialog ends in time, the driver's destruction stops this timer, so it cannot strike
    // a later dialog.
    FWatchdog.start(WatchdogMs);
  }

private:
  // Both timers' handlers are bound to this object, so they cannot run once the driver is gone.
  QObject FContext;
  QTimer FWatchdog;
};

// The form as designed: every control where it belongs, with its caption.
struct ControlCase {
  const char* Name;
  // A function and not a member pointer, because the controls have different types. The lambdas
  // name QWidget* as their result so that they convert to this one type.
  QWidget* (*Control)(TfrmComSelect&);
  QRect Geometry;
  const char* Caption;  // nullptr for the boxes
};

// The rectangles are x, y, width and height within the form. The rows start at 8, 40 and 72, which
// is 32 pixels apart.
const ControlCase DesignedControls[] = {
    {"lbComPort", [](TfrmComSelect& F) -> QWidget* { return F.lbComPort; }, QRect(8, 8, 57, 21), "COM Port"},
    {"lbBaudRate", [](TfrmComSelect& F) -> QWidget* { return F.lbBaudRate; }, QRect(8, 40, 57, 21), "Baudrate"},
    {"cbComPort", [](TfrmComSelect& F) -> QWidget* { return F.cbComPort; }, QRect(80, 8, 89, 21), nullptr},
    {"cbBaudRate", [](TfrmComSelect& F) -> QWidget* { return F.cbBaudRate; }, QRect(80, 40, 89, 21), nullptr},
    {"btOK", [](TfrmComSelect& F) -> QWidget* { return F.btOK; }, QRect(8, 72, 75, 25), "OK"},
    {"btCancel", [](TfrmComSelect& F) -> QWidget* { return F.btCancel; }, QRect(96, 72, 75, 25), "Cancel"},
};

TEST_F(ComSelectTest, ControlsSitWhereDesignedWithTheirCaptions) {
  TfrmComSelect Form;
  Form.show();
  for (const ControlCase& Case : DesignedControls) {
    SCOPED_TRACE(Case.Name);
    QWidget* Control = Case.Control(Form);
    ASSERT_NE(Control, nullptr);
    EXPECT_EQ(Control->objectName().toStdString(), Case.Name);
    EXPECT_EQ(Control->parentWidget(), &Form);
    EXPECT_EQ(Control->geometry(), Case.Geometry);
    if (Case.Caption) {
      // Labels and buttons share no class with a text() method, but both have a "text" property,
      // so one call reads either.
      EXPECT_EQ(Control->property("text").toString().toStdString(), Case.Caption);
    }
  }
  for (QComboBox* Box : {Form.cbComPort, Form.cbBaudRate}) EXPECT_FALSE(Box->isEditable());
  for (QLabel* Label : {Form.lbComPort, Form.lbBaudRate})
    EXPECT_EQ(Label->alignment() & Qt::AlignVertical_Mask, Qt::AlignVCenter);
}

TEST_F(ComSelectTest, FormHasItsCaptionFontAndFixedPlace) {
  TfrmComSelect Form;
  Form.show();
  EXPECT_EQ(Form.objectName().toStdString(), "frmComSelect");
  EXPECT_EQ(Form.windowTitle().toStdString(), "Select COM Port");
  // On Windows the designed face is a bitmap font: a scalable face of the
  // system takes its place (TheFormsFontIsASansFaceWithRealWidths).
  if (QGuiApplication::platformName() == "windows") {
    EXPECT_TRUE(QFontDatabase::isSmoothlyScalable(Form.font().family())) << Form.font().family().toStdString();
    // ... and is the face shown, not one that Qt fell back on.
    EXPECT_EQ(QFontInfo(Form.font()).family(), Form.font().family());
  } else
    EXPECT_EQ(Form.font().family().toStdString(), "MS Sans Serif");
  EXPECT_EQ(Form.font().pixelSize(), 11);
  EXPECT_EQ(Form.size(), QSize(178, 107));
  // Equal smallest and largest sizes are what keeps the user from resizing the form.
  EXPECT_EQ(Form.minimumSize(), QSize(178, 107));
  EXPECT_EQ(Form.maximumSize(), QSize(178, 107));
  EXPECT_EQ(Form.pos(), QPoint(373, 257));
}

// What the user reads the dialog in: a real sans face (MS Sans Serif, or the
// sans face the system puts in its place), never a serif one, with glyphs of
// their own widths.
TEST_F(ComSelectTest, TheFormsFontIsASansFaceWithRealWidths) {
  TfrmComSelect Form;
  Form.show();
  // QFontInfo names the face really used, while the form's font just repeats the one asked for,
  // whether the system has it or not.
  const QString Family = QFontInfo(Form.font()).family();
  // "MS Sans Serif" contains the word Serif as well, so Sans has to rule it out. Times is looked
  // for separately, as its name has neither word.
  const bool Serif = Family.contains("Serif", Qt::CaseInsensitive) && !Family.contains("Sans", Qt::CaseInsensitive);
  EXPECT_FALSE(Serif || Family.contains("Times", Qt::CaseInsensitive)) << Family.toStdString();
  const QFontMetrics Metrics(Form.font());
  // In a fixed-width face both letters take the same room, and the check fails.
  EXPECT_LT(Metrics.horizontalAdvance("i"), Metrics.horizontalAdvance("W")) << Family.toStdString();
}

TEST_F(ComSelectTest, TabGoesPortBoxRateBoxOKCancel) {
  TfrmComSelect Form;
  const std::vector<QWidget*> Expected = {Form.cbComPort, Form.cbBaudRate, Form.btOK, Form.btCancel};
  std::vector<QWidget*> Order;
  QWidget* Widget = Form.cbComPort;
  // The focus chain is a ring that also holds widgets Tab passes by, such as labels, so those are
  // skipped. The walk ends back at the port box, or as soon as a fifth stop turns up, which is
  // enough to make the comparison fail.
  do {
    if (Widget->focusPolicy() & Qt::TabFocus) Order.push_back(Widget);
    Widget = Widget->nextInFocusChain();
  } while (Widget != Form.cbComPort && Order.size() <= Expected.size());
  EXPECT_EQ(Order, Expected);
}

TEST_F(ComSelectTest, ListsTheOpenablePortsWithTheirNumbersAndDevices) {
  TfrmComSelect Form;
  // The gap at COM2 stays: COM3 is the second item, so an item's index cannot stand in for its
  // port number.
  EXPECT_EQ(ItemTexts(*Form.cbComPort), (std::vector<std::string>{"COM1", "COM3", "COM4"}));
  EXPECT_EQ(ItemNumbers(*Form.cbComPort), (std::vector<int>{1, 3, 4}));
  EXPECT_EQ(ItemToolTips(*Form.cbComPort),
            (std::vector<std::string>{ShownDevice(1, FPty1.DevicePath()), ShownDevice(3, FPty3.DevicePath()),
                                      ShownDevice(4, FPty4.DevicePath())}));
  EXPECT_EQ(Form.cbComPort->currentIndex(), -1) << "a fresh form selects no port";
  EXPECT_EQ(ComHandle, win32::kInvalidHandle) << "listing leaves no port open";
}

TEST_F(ComSelectTest, OffersElevenRatesAndShows38400) {
  TfrmComSelect Form;
  EXPECT_EQ(ItemTexts(*Form.cbBaudRate), (std::vector<std::string>{"110", "300", "600", "1200", "2400", "4800", "9600",
                                                                   "19200", "38400", "57600", "115200"}));
  EXPECT_EQ(Form.cbBaudRate->currentText().toStdString(), "38400");
  // Without a preset the user is free to choose the rate; SetSelection locks the box when it is
  // given a listed one.
  EXPECT_TRUE(Form.cbBaudRate->isEnabled());
}

TEST_F(ComSelectTest, EachFormListsThePortsOfItsMoment) {
  TfrmComSelect Before;
  ASSERT_EQ(Before.cbComPort->count(), 3);
  // The fourth terminal now stands second in the table and is listed as COM2, so the number comes
  // from the place in the table and not from the device.
  ScopedPortTable OnlyCom2({"", FPty4.DevicePath()});
  TfrmComSelect After;
  EXPECT_EQ(ItemTexts(*After.cbComPort), std::vector<std::string>{"COM2"});
  EXPECT_EQ(ItemToolTips(*After.cbComPort), std::vector<std::string>{ShownDevice(2, FPty4.DevicePath())});
  EXPECT_EQ(Before.cbComPort->count(), 3) << "a form keeps the list it was created with";
}

// A rate of -1 presets none. The last field tells whether the user may still change the rate after
// the preset.
struct SelectionCase {
  const char* Name;
  int PortNumber;
  int BaudRate;
  const char* ShownPort;
  const char* ShownRate;
  bool RateBoxEnabled;
};

// GoogleTest finds this by its argument's type and shows the row's name in its output, where it
// would otherwise print the bytes of the struct.
void PrintTo(const SelectionCase& Case, std::ostream* Out) { *Out << Case.Name; }

class ComSelectSelectionTest : public ComSelectTest, public ::testing::WithParamInterface<SelectionCase> {};

TEST_P(ComSelectSelectionTest, SetSelectionShowsThePresets) {
  const SelectionCase& Case = GetParam();
  TfrmComSelect Form;
  Form.SetSelection(Case.PortNumber, Case.BaudRate);
  EXPECT_EQ(Form.cbComPort->currentText().toStdString(), Case.ShownPort);
  EXPECT_EQ(Form.cbBaudRate->currentText().toStdString(), Case.ShownRate);
  EXPECT_EQ(Form.cbBaudRate->isEnabled(), Case.RateBoxEnabled);
}

// A port that is not in the list falls back to its first item, so both 7 and the deviceless 2 show
// COM1. A listed rate locks the box and an unlisted one, 12345 or -1, leaves 38400 open to change.
// The preset 38400 locks as well, so the lock depends on finding the rate in the list, not on the
// box changing.
INSTANTIATE_TEST_SUITE_P(
    Presets, ComSelectSelectionTest,
    ::testing::Values(SelectionCase{"ListedPort", 3, -1, "COM3", "38400", true},
                      SelectionCase{"LastListedPort", 4, -1, "COM4", "38400", true},
                      SelectionCase{"UnlistedPortTakesTheFirst", 7, -1, "COM1", "38400", true},
                      SelectionCase{"PortWithoutDeviceTakesTheFirst", 2, -1, "COM1", "38400", true},
                      SelectionCase{"ListedRateIsLocked", 4, 115200, "COM4", "115200", false},
                      SelectionCase{"SlowestRateIsLocked", 1, 110, "COM1", "110", false},
                      SelectionCase{"UnlistedRateKeeps38400", 3, 12345, "COM3", "38400", true},
                      SelectionCase{"ListedRate38400IsLocked", 1, 38400, "COM1", "38400", false}),
    [](const ::testing::TestParamInfo<SelectionCase>& Info) { return std::string(Info.param.Name); });

TEST_F(ComSelectTest, GetSelectionWithNothingSelectedGivesCom1At38400) {
  TfrmComSelect Form;
  Form.cbComPort->setCurrentIndex(-1);
  Form.cbBaudRate->setCurrentIndex(-1);
  // 99 is neither of the fallback values, so a variable that GetSelection left untouched would be
  // noticed.
  int PortNumber = 99;
  int BaudRate = 99;
  Form.GetSelection(PortNumber, BaudRate);
  EXPECT_EQ(PortNumber, 1);
  EXPECT_EQ(BaudRate, 38400);
}

TEST_F(ComSelectTest, GetSelectionReadsThePortFromTheItemDataNotTheText) {
  TfrmComSelect Form;
  Form.SetSelection(3, 9600);
  // The item still reads COM3 but now carries 8. Code that took the number out of the text would
  // return 3.
  Form.cbComPort->setItemData(Form.cbComPort->currentIndex(), 8);
  int PortNumber = 0;
  int BaudRate = 0;
  Form.GetSelection(PortNumber, BaudRate);
  EXPECT_EQ(PortNumber, 8);
  EXPECT_EQ(BaudRate, 9600);
}

// The dialog run through SelectComPort: presets in, the user's doing, a button.
struct ExecuteCase {
  const char* Name;
  int PresetPort;
  int PresetRate;
  const char* UserPort;  // what the user picks, or nullptr
  const char* UserRate;
  bool PressOK;  // else Cancel
  // What SelectComPort returns, followed by what it leaves in the caller's two variables. Those
  // are filled after Cancel as well, so a caller must go by the result and not by a change in the
  // values.
  bool Result;
  int PortNumber;
  int BaudRate;
};

void PrintTo(const ExecuteCase& Case, std::ostream* Out) { *Out << Case.Name; }

class ComSelectExecuteTest : public ComSelectTest, public ::testing::WithParamInterface<ExecuteCase> {};

TEST_P(ComSelectExecuteTest, ButtonEndsTheDialogAndTheSelectionComesBack) {
  const ExecuteCase& Case = GetParam();
  std::optional<int> ModalResult;
  TModalDriver Driver([&](TfrmComSelect& Form) {
    // The form exists only inside SelectComPort, so the signal is connected here, before the click
    // that ends the dialog. The code is kept in a variable of the test, as the form cannot be
    // asked after the call returns.
    QObject::connect(&Form, &QDialog::finished, [&](int Result) { ModalResult = Result; });
    if (Case.UserPort) Choose(*Form.cbComPort, Case.UserPort);
    // Rows with a UserRate preset -1, since a listed preset would lock the box and a real user
    // could not pick there.
    if (Case.UserRate) Choose(*Form.cbBaudRate, Case.UserRate);
    QTest::mouseClick(Case.PressOK ? Form.btOK : Form.btCancel, Qt::LeftButton);
  });
  int PortNumber = Case.PresetPort;
  int BaudRate = Case.PresetRate;
  EXPECT_EQ(SelectComPort(PortNumber, BaudRate), Case.Result);
  EXPECT_EQ(PortNumber, Case.PortNumber);
  EXPECT_EQ(BaudRate, Case.BaudRate);
  // An empty optional equals no number, so a dialog that ended without the signal fails here too.
  EXPECT_EQ(ModalResult, Case.PressOK ? TfrmComSelect::ModalResultOK : TfrmComSelect::ModalResultCancel);
  // Pins the numbers behind the two names. Cancel is 2 here, not the 0 of QDialog's own Rejected.
  EXPECT_EQ(ModalResult, Case.PressOK ? 1 : 2);
}

// The unlisted preset of port 7 at 12345 comes back as 1 and 38400: the port falls to the first in
// the list and the rate stays at its default. Cancelling after the choice of COM4 and 57600 still
// returns those two values, along with false.
INSTANTIATE_TEST_SUITE_P(
    Buttons, ComSelectExecuteTest,
    ::testing::Values(ExecuteCase{"OKWithCom4At115200", 4, 115200, nullptr, nullptr, true, true, 4, 115200},
                      ExecuteCase{"OKAsAtStartUp", 1, 115200, nullptr, nullptr, true, true, 1, 115200},
                      ExecuteCase{"OKWithTheUsersChoice", 1, -1, "COM3", "9600", true, true, 3, 9600},
                      ExecuteCase{"OKWithUnlistedPreset", 7, 12345, nullptr, nullptr, true, true, 1, 38400},
                      ExecuteCase{"CancelWithCom4At115200", 4, 115200, nullptr, nullptr, false, false, 4, 115200},
                      ExecuteCase{"CancelAfterTheUsersChoice", 1, -1, "COM4", "57600", false, false, 4, 57600}),
    [](const ::testing::TestParamInfo<ExecuteCase>& Info) { return std::string(Info.param.Name); });

// Ways of closing the window other than the two buttons.
struct OtherEndingCase {
  const char* Name;
  void (*End)(TfrmComSelect&);
};

void PrintTo(const OtherEndingCase& Case, std::ostream* Out) { *Out << Case.Name; }

class ComSelectOtherEndingTest : public ComSelectTest, public ::testing::WithParamInterface<OtherEndingCase> {};

TEST_P(ComSelectOtherEndingTest, IsNotOK) {
  std::optional<int> ModalResult;
  TModalDriver Driver([&](TfrmComSelect& Form) {
    QObject::connect(&Form, &QDialog::finished, [&](int Result) { ModalResult = Result; });
    GetParam().End(Form);
  });
  int PortNumber = 4;
  int BaudRate = 115200;
  EXPECT_FALSE(SelectComPort(PortNumber, BaudRate));
  // Fatal, because the next line reads the value. That line asks merely for something other than
  // OK, as these endings need not give the Cancel button's code.
  ASSERT_TRUE(ModalResult.has_value()) << "the dialog did not end";
  EXPECT_NE(*ModalResult, TfrmComSelect::ModalResultOK);
  EXPECT_EQ(PortNumber, 4);
  EXPECT_EQ(BaudRate, 115200);
}

// Escape is sent to the port box and not to the form, so it has to find its way from the control
// to the dialog. The other row closes the form directly.
INSTANTIATE_TEST_SUITE_P(
    Endings, ComSelectOtherEndingTest,
    ::testing::Values(OtherEndingCase{"Escape", [](TfrmComSelect& F) { QTest::keyClick(F.cbComPort, Qt::Key_Escape); }},
                      OtherEndingCase{"CloseButtonOfTheWindow", [](TfrmComSelect& F) { F.close(); }}),
    [](const ::testing::TestParamInfo<OtherEndingCase>& Info) { return std::string(Info.param.Name); });

// Neither button is the default, so Enter in either box leaves the dialog up.
TEST_F(ComSelectTest, EnterDoesNotPressOK) {
  // Collects the box and key that closed the dialog, so a failure names the culprit, for example
  // "cbComPort Return".
  std::vector<std::string> EndedBy;
  TModalDriver Driver([&](TfrmComSelect& Form) {
    // A dialog passes Enter from its fields on to its default button, so a default here would end
    // it from either box.
    EXPECT_FALSE(Form.btOK->isDefault());
    EXPECT_FALSE(Form.btCancel->isDefault());
    for (QComboBox* Box : {Form.cbComPort, Form.cbBaudRate}) {
      for (Qt::Key Key : {Qt::Key_Return, Qt::Key_Enter}) {
        Box->setFocus();
        // Qt tells the two keys apart: Return is the main one, and Enter belongs to the number
        // pad, so it is sent with the keypad modifier.
        QTest::keyClick(Box, Key, Key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        // Once a key has closed the form there is nothing left to press, and leaving now keeps the
        // first cause as the one reported.
        if (!Form.isVisible()) {
          EndedBy.push_back(Box->objectName().toStdString() + (Key == Qt::Key_Enter ? " Enter" : " Return"));
          return;
        }
      }
    }
    // Reached when no key closed the dialog. It ends the wait at once, where the watchdog would
    // take ten seconds and record a failure.
    QTest::mouseClick(Form.btCancel, Qt::LeftButton);
  });
  int PortNumber = 4;
  int BaudRate = 115200;
  EXPECT_FALSE(SelectComPort(PortNumber, BaudRate));
  EXPECT_EQ(EndedBy, std::vector<std::string>{});
}

// As on Windows, Enter presses the button that has the focus.
TEST_F(ComSelectTest, EnterPressesTheFocusedButton) {
  for (bool OnOK : {true, false}) {
    // Made anew in each pass, since a driver acts on one dialog and is then spent.
    TModalDriver Driver([&](TfrmComSelect& Form) {
      QPushButton* Button = OnOK ? Form.btOK : Form.btCancel;
      Button->setFocus();
      QTest::keyClick(Button, Qt::Key_Return);
    });
    int PortNumber = 4;
    int BaudRate = 115200;
    EXPECT_EQ(SelectComPort(PortNumber, BaudRate), OnOK) << (OnOK ? "OK" : "Cancel");
  }
}

TEST_F(ComSelectTest, TheClosedPortBoxNamesTheDeviceOfTheChosenPort) {
  TfrmComSelect Form;
  Form.SetSelection(3, 115200);
  EXPECT_EQ(Form.cbComPort->toolTip().toStdString(), ShownDevice(3, FPty3.DevicePath()));
  // The choice is made in the box and not through SetSelection, so the tip has to follow the
  // current item by itself.
  Choose(*Form.cbComPort, "COM4");
  EXPECT_EQ(Form.cbComPort->toolTip().toStdString(), ShownDevice(4, FPty4.DevicePath()));
}

TEST_F(ComSelectTest, WhileAPortIsOpenListsNothingAndTheOpenPortStillWorks) {
  ASSERT_TRUE(ComOpen(1));
  // Kept for the comparison after the form is gone. The inner block ends the form's life first, so
  // its creation, its use and its destruction are covered together.
  const win32::HANDLE OpenPort = ComHandle;
  {
    TfrmComSelect Form;
    EXPECT_EQ(Form.cbComPort->count(), 0);
    Form.SetSelection(3, 115200);
    EXPECT_EQ(Form.cbComPort->currentIndex(), -1);
    int PortNumber = 0;
    int BaudRate = 0;
    Form.GetSelection(PortNumber, BaudRate);
    // The preset was 3, but with no item to select the answer falls back to COM1. The rate does
    // not depend on the list and keeps its preset.
    EXPECT_EQ(PortNumber, 1);
    EXPECT_EQ(BaudRate, 115200);
  }
  EXPECT_EQ(ComHandle, OpenPort);
  const std::string Probe = "still here";
  EXPECT_TRUE(ComWrite(Probe));
  // An unchanged handle value alone would not show that the port still works; the bytes arriving
  // at COM1's terminal do.
  EXPECT_EQ(FPty1.ReadExactly(Probe.size()), Probe);
  EXPECT_TRUE(ComClose());
}

// With no port to list, OK still hands back COM1, which the caller then tries.
TEST_F(ComSelectTest, OKWithAnEmptyListGivesCom1) {
  // An open port empties the list although the table still has others, which is how this test gets
  // a dialog without ports.
  ASSERT_TRUE(ComOpen(4));
  TModalDriver Driver([](TfrmComSelect& Form) {
    EXPECT_EQ(Form.cbComPort->count(), 0);
    QTest::mouseClick(Form.btOK, Qt::LeftButton);
  });
  int PortNumber = 3;
  int BaudRate = 115200;
  EXPECT_TRUE(SelectComPort(PortNumber, BaudRate));
  EXPECT_EQ(PortNumber, 1);
  EXPECT_EQ(BaudRate, 115200);
  EXPECT_TRUE(ComClose());
}

#ifndef _WIN32
// A port table built from a tty class folder of the test's own, whose
// devices are links to real pseudo-terminals; VELQUOR_SERIAL_PORTS unset.
class TFakeTtyClass {
public:
  // Copies the variable before unsetting it, since the pointer from getenv need not stay valid
  // afterwards. Both folders are made before they are named as sources: the first lists the
  // adapters, the second holds their devices.
  TFakeTtyClass() {
    if (const char* Table = std::getenv("VELQUOR_SERIAL_PORTS")) FSaved = Table;
    unsetenv("VELQUOR_SERIAL_PORTS");
    QDir(FDir.path()).mkpath("class");
    QDir(FDir.path()).mkpath("dev");
    platform::UsePortTableSources({Path("class"), Path("dev")});
  }
  // Runs before the members are destroyed, so the table has let go of the folder by the time FDir
  // deletes it. The variable is put back only if it was set at the start; an optional keeps an
  // empty value apart from none.
  ~TFakeTtyClass() {
    platform::UsePortTableSources({});
    if (FSaved) setenv("VELQUOR_SERIAL_PORTS", FSaved->c_str(), 1);
  }
  // A USB adapter called Name whose device is Device.
  void PlugIn(const std::string& Name, const std::string& Device) {
    // Builds what the port table looks for: a folder for the hardware, an entry in the class
    // folder whose "device" link leads to it, and a link of the same name in the device folder
    // that ends at the pseudo-terminal. Name must be new to this object, since symlink does not
    // replace a link that exists.
    const std::string Hardware = Path("devices/usb1/" + Name);
    QDir().mkpath(QString::fromStdString(Hardware));
    QDir().mkpath(QString::fromStdString(Path("class/" + Name)));
    symlink(Hardware.c_str(), Path("class/" + Name + "/device").c_str());
    symlink(Device.c_str(), Path("dev/" + Name).c_str());
  }

  // Gives the link's own path, not the terminal behind it; this is the path the dialog shows as
  // the port's tip.
  std::string DevicePath(const std::string& Name) const { return Path("dev/" + Name); }

private:
  std::string Path(const std::string& Name) const { return FDir.filePath(QString::fromStdString(Name)).toStdString(); }

  QTemporaryDir FDir;
  std::optional<std::string> FSaved;
};

// An adapter plugged in while the dialog is up comes first in the kernel's
// order, but OK opens the device that the dialog listed as COM1.
TEST(ComSelectHotPlug, OKOpensTheDeviceTheDialogListedWhateverWasPluggedInSince) {
  PseudoTerminal Listed;
  PseudoTerminal PluggedLater;
  TFakeTtyClass Ttys;
  Ttys.PlugIn("ttyUSB1", Listed.DevicePath());
  TModalDriver Driver([&](TfrmComSelect& Form) {
    EXPECT_EQ(ItemToolTips(*Form.cbComPort), (std::vector<std::string>{Ttys.DevicePath("ttyUSB1")}));
    EXPECT_EQ(ItemTexts(*Form.cbComPort), (std::vector<std::string>{"COM1"}));
    // ttyUSB0 comes before ttyUSB1, so a table read again at this moment would make the new
    // adapter COM1 and push the listed one to COM2.
    Ttys.PlugIn("ttyUSB0", PluggedLater.DevicePath());
    QTest::mouseClick(Form.btOK, Qt::LeftButton);
  });
  int PortNumber = 1;
  int BaudRate = 115200;
  ASSERT_TRUE(SelectComPort(PortNumber, BaudRate));
  ASSERT_EQ(PortNumber, 1);
  TSimple232 Port;
  // Opens by number alone, which is where the mix-up would happen: 1 must still mean the device
  // that the dialog listed.
  ASSERT_TRUE(Port.Open(static_cast<std::uint8_t>(PortNumber), BaudRate));
  Port.Send("mine");
  EXPECT_EQ(Listed.ReadExactly(4, 2000), "mine");
  // Read after the bytes have reached the listed device, so silence here is not just a matter of
  // reading too early.
  EXPECT_EQ(PluggedLater.ReadUntilQuiet(50, 200), "") << "OK opened the adapter plugged in after the listing";
  Port.Close();

  // The next listing takes the table afresh: the new adapter is COM1 now.
  TfrmComSelect Form;
  // Both adapters are listed once a new form is made, so the earlier table was held for the
  // selection and not for good.
  EXPECT_EQ(ItemTexts(*Form.cbComPort), (std::vector<std::string>{"COM1", "COM2"}));
}
#endif

}  // namespace

namespace {

// Each label names its box: for Qt's buddy, and for screen readers as the
// box's label relation (its name where the platform takes it from the label).
TEST_F(ComSelectTest, EachLabelNamesItsBox) {
  TfrmComSelect Form;
  const std::pair<QLabel*, QComboBox*> pairs[] = {{Form.lbComPort, Form.cbComPort},
                                                  {Form.lbBaudRate, Form.cbBaudRate}};
  for (auto [Label, Box] : pairs) {
    EXPECT_EQ(Label->buddy(), Box) << Label->text().toStdString();
    QAccessibleInterface* Access = QAccessible::queryAccessibleInterface(Box);
    // Fatal, as the lines below go through this pointer; the count of relations is checked the
    // same way before the first is read.
    ASSERT_NE(Access, nullptr);
    const auto Labels = Access->relations(QAccessible::Label);
    ASSERT_EQ(Labels.size(), 1) << Label->text().toStdString();
    EXPECT_EQ(Labels[0].first->object(), Label);
  }
}

// One reason for an empty list, with the texts that have to explain it to the user.
struct EmptyListCase {
  const char* Name;
  int TakenPort;       // the one port of the table, taken; 0: no port at all
  const char* Shown;   // what the box shows
  const char* Told;    // part of its tool tip and accessible description
};

// An empty port box says why, in itself, where the user looks for a port.
TEST_F(ComSelectTest, AnEmptyListSaysWhyInTheBox) {
  const EmptyListCase Cases[] = {
      {"no port", 0, "none found", "No serial port was found among COM1 to COM255."},
      {"COM1 taken", 1, "all in use", "Every serial port among COM1 to COM255 is in use by a program or cannot be opened."},
      // A port above COM9 counts as one that exists.
      {"COM12 taken", 12, "all in use", "is in use by a program or cannot be opened"},
  };
  for (const EmptyListCase& Case : Cases) {
    // Optional because its contents depend on the row, while it has to outlive the branch that
    // fills it and stay until the end of the pass.
    std::optional<ScopedPortTable> Table;
    if (Case.TakenPort == 0) {
      Table.emplace(std::vector<std::string>{""});
    } else {
      // The port's number is its place in the table, so COM12 takes twelve entries, eleven of them
      // empty, with the terminal in the last.
      std::vector<std::string> Paths(static_cast<std::size_t>(Case.TakenPort));
      Paths.back() = FPty1.DevicePath();
      Table.emplace(Paths);
      // Opened after the table is set, since the number is looked up there, and before the form,
      // which takes its list when it is created.
      ASSERT_TRUE(ComOpen(Case.TakenPort)) << Case.Name;
    }
    {
      TfrmComSelect Form;
      // A preset that cannot be met must not wipe out the reason shown in the box.
      Form.SetSelection(1, 115200);
      EXPECT_EQ(Form.cbComPort->count(), 0) << Case.Name;
      EXPECT_EQ(Form.cbComPort->placeholderText().toStdString(), Case.Shown) << Case.Name;
      EXPECT_NE(Form.cbComPort->toolTip().toStdString().find(Case.Told), std::string::npos) << Case.Name;
      EXPECT_NE(Form.cbComPort->accessibleDescription().toStdString().find(Case.Told), std::string::npos)
          << Case.Name;
      int PortNumber = 0, BaudRate = 0;
      Form.GetSelection(PortNumber, BaudRate);
      EXPECT_EQ(PortNumber, 1) << Case.Name;
      {
        // The whole text fits the box beside its arrow, in the form's font.
        QStyleOptionComboBox Option;
        // Takes the size and state from the box itself. Without it the option would have an empty
        // rectangle, and the text field worked out from it would not be the one on the screen.
        Option.initFrom(Form.cbComPort);
        const QRect Field = Form.cbComPort->style()->subControlRect(QStyle::CC_ComboBox, &Option,
                                                                    QStyle::SC_ComboBoxEditField, Form.cbComPort);
        EXPECT_LE(Form.cbComPort->fontMetrics().horizontalAdvance(QString::fromLatin1(Case.Shown)), Field.width())
            << Case.Name << " in " << Form.cbComPort->font().family().toStdString();
      }
    }
    if (Case.TakenPort != 0) {
      // Closed in the same pass, so the next row can open its own port and the form after the loop
      // finds none open.
      EXPECT_TRUE(ComClose());
    }
  }
  // A list with ports shows the ports, no reason.
  TfrmComSelect Form;
  // Three ports again: the tables of the loop are gone and the fixture's own counts once more.
  EXPECT_EQ(Form.cbComPort->count(), 3);
  EXPECT_EQ(Form.cbComPort->placeholderText().toStdString(), "");
}

}  // namespace
