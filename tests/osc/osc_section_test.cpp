// OSC's section of the "Remote" dialog, real widgets in the real dialog: it
// shows the set-up in effect, a host that is not an address keeps the
// dialog open with the reason beside the field (the web page's address is
// checked first), a good choice is handed back as a plain set-up, and every
// field is reached by its label's shortcut.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <gtest/gtest.h>

#include "osc/osc_section.h"
#include "remote/remote_dialog.h"

namespace {

// In order: enabled, port, allowed hosts, reload allowed. The tests compare against it, so it
// differs from what they type in later.
const TOscSetup kInEffect{true, 9000, {"192.168.1.20"}, false};

// Puts the section into a shown dialog, since the tests look at visibility and focus. The dialog
// becomes the section's parent and so deletes it, which is why a plain pointer is enough. The
// check handed over captures this object, which must therefore stay where it was made.
struct DialogWithOsc {
  DialogWithOsc() {
    section = new TOscSection(kInEffect, "Receiving OSC on UDP port 9000.");
    dialog.AddSection(section, [this] { return section->Check(); });
    dialog.show();
  }
  template <typename T>
  T* Control(const char* Name) {
    // Searches from the dialog, not the section, so a control is found only if the section really
    // is in the dialog's tree.
    T* control = dialog.findChild<T*>(Name);
    EXPECT_NE(control, nullptr) << Name;
    return control;
  }

  TRemoteDialog dialog{TRemoteSettings{}, {}};
  TOscSection* section = nullptr;
};

TEST(OscSection, ShowsTheSetUpInEffectInTheRemoteDialog) {
  DialogWithOsc d;
  EXPECT_EQ(d.section->parentWidget(), &d.dialog);
  EXPECT_TRUE(d.Control<QCheckBox>("oscCheck")->isChecked());
  EXPECT_EQ(d.Control<QSpinBox>("oscPortSpin")->value(), 9000);
  EXPECT_EQ(d.Control<QLineEdit>("oscAllowEdit")->text(), "192.168.1.20");
  EXPECT_FALSE(d.Control<QCheckBox>("oscReloadCheck")->isChecked());
  EXPECT_EQ(d.Control<QLabel>("oscStatus")->text(), "Receiving OSC on UDP port 9000.");
  EXPECT_EQ(d.section->Setup(), kInEffect);
  // The port takes what --osc takes, no more.
  auto* port = d.Control<QSpinBox>("oscPortSpin");
  EXPECT_EQ(port->minimum(), 1);
  EXPECT_EQ(port->maximum(), 65535);
}

// Hosts may be separated by commas, blanks or both, and an empty field is a valid, empty list. In
// a list with one bad host only that one is named.
TEST(OscSection, AHostThatIsNoAddressKeepsTheDialogOpenWithTheReason) {
  struct {
    const char* hosts;
    const char* refused;  // nullptr: taken
    QStringList taken;
  } const cases[] = {
      {"studio-pc", "\"studio-pc\" is not the address of a host", {}},
      {"192.168.1.20, 10.0.0", "\"10.0.0\" is not the address of a host", {}},
      {"192.168.1.0/24", "\"192.168.1.0/24\" is not the address of a host", {}},
      {"0.0.0.0", "\"0.0.0.0\" is not the address of a host", {}},
      {"224.0.0.1", "\"224.0.0.1\" is not the address of a host", {}},
      {" 192.168.1.20,192.168.1.21  fe80::1 ", nullptr, {"192.168.1.20", "192.168.1.21", "fe80::1"}},
      {"", nullptr, {}},
  };
  for (const auto& c : cases) {
    DialogWithOsc d;
    auto* hosts = d.Control<QLineEdit>("oscAllowEdit");
    hosts->setText(c.hosts);
    // Port and reload differ from the set-up in effect, so an accepted dialog must hand back what
    // was typed, not what it started with.
    d.Control<QSpinBox>("oscPortSpin")->setValue(9100);
    d.Control<QCheckBox>("oscReloadCheck")->setChecked(true);
    d.dialog.accept();
    const auto* error = d.Control<QLabel>("oscAllowError");
    if (c.refused != nullptr) {
      EXPECT_TRUE(d.dialog.isVisible()) << c.hosts;
      EXPECT_FALSE(error->isHidden()) << c.hosts;
      EXPECT_TRUE(error->text().startsWith(QString("Allowed hosts: ") + c.refused)) << error->text().toStdString();
      EXPECT_TRUE(error->text().contains("such as 192.168.1.20")) << error->text().toStdString();
      // The cursor goes to the field at fault, ready for the correction.
      EXPECT_EQ(d.dialog.focusWidget(), hosts) << c.hosts;
      continue;
    }
    EXPECT_EQ(d.dialog.result(), QDialog::Accepted) << c.hosts;
    EXPECT_TRUE(error->isHidden()) << c.hosts;
    EXPECT_EQ(d.section->Setup(), (TOscSetup{true, 9100, c.taken, true})) << c.hosts;
  }
}

// Both fields are wrong here. The first refusal ends the checking, so only its own error shows and
// the OSC one stays hidden.
TEST(OscSection, TheWebPagesAddressIsCheckedFirst) {
  DialogWithOsc d;
  d.dialog.findChild<QLineEdit*>("listenEdit")->setText("0.0.0.0");
  d.Control<QLineEdit>("oscAllowEdit")->setText("studio-pc");
  d.dialog.accept();
  EXPECT_TRUE(d.dialog.isVisible());
  EXPECT_FALSE(d.dialog.findChild<QLabel*>("listenError")->isHidden());
  EXPECT_TRUE(d.Control<QLabel>("oscAllowError")->isHidden());
}

// A label's '&' shortcut moves the focus to the label's buddy, so a field without a buddy label
// could not be reached by it. Check boxes need no label, as their own text carries the shortcut.
TEST(OscSection, EveryFieldHasALabelWithAShortcutOrItsOwnText) {
  DialogWithOsc d;
  for (const char* name : {"oscPortSpin", "oscAllowEdit"}) {
    auto* field = d.Control<QWidget>(name);
    const QLabel* label = nullptr;
    for (const QLabel* candidate : d.section->findChildren<QLabel*>())
      if (candidate->buddy() == field) label = candidate;
    ASSERT_NE(label, nullptr) << name << " has no label";
    EXPECT_TRUE(label->text().contains('&')) << label->text().toStdString();
  }
  for (const char* name : {"oscCheck", "oscReloadCheck"})
    EXPECT_TRUE(d.Control<QCheckBox>(name)->text().contains('&')) << name;
  EXPECT_FALSE(d.section->title().isEmpty());
}

}  // namespace
