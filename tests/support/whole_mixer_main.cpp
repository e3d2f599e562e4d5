// The whole mixer as a user starts it (MixDemoMain with the command line it
// is given: --osc, --remote, ...), its start-up's port dialog answered with
// OK by TStartupAnswerer, for the tests that drive the real program from
// outside (OSC, the web page). Prints "ready" once the window shows, then
// takes orders on its standard input, one a line, each answered with one
// line, "answer " and "done" or what went wrong (the mixer's own lines, as
// "Remote page: ...", may come between):
//   key NAME KEY       a key press and release (QKeySequence's name: PgDown,
//                      Up, ...) on the window's control NAME
//   dialog ACTION [NAME=VALUE]...
//                      triggers the window's action ACTION and, in the
//                      dialog it opens, sets each named control (a check
//                      box to on or off, a spin box or a line edit to
//                      VALUE) and presses OK: "done" once the dialog took
//                      it, "stayed" and the errors it shows (then Cancel)
//                      when it stayed open
// It ends with the end of its input.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <iostream>
#include <memory>

#include "app/mix_demo_main.h"
#include "tests/support/standard_input_orders.h"
#include "tests/support/startup_answerer.h"

namespace {

std::string PressKey(TfrmMain& Window, const QString& Name, const QString& Key) {
  auto* control = Window.findChild<QWidget*>(Name);
  const QKeySequence sequence = QKeySequence::fromString(Key);
  if (control == nullptr || sequence.isEmpty()) return "no such control or key";
  QTest::keyClick(control, sequence[0].key(), sequence[0].keyboardModifiers());
  return "done";
}

// Sets Setting ("NAME=VALUE") in Dialog; false when there is no such control.
bool Set(QDialog& Dialog, const QString& Setting) {
  const QString name = Setting.section('=', 0, 0), value = Setting.section('=', 1);
  if (auto* check = Dialog.findChild<QCheckBox*>(name)) {
    check->setChecked(value == "on");
  } else if (auto* spin = Dialog.findChild<QSpinBox*>(name)) {
    spin->setValue(value.toInt());
  } else if (auto* edit = Dialog.findChild<QLineEdit*>(name)) {
    edit->setText(value);
  } else {
    return false;
  }
  return true;
}

std::string FillInDialog(TfrmMain& Window, const QString& Action, const QStringList& Settings) {
  auto* action = Window.findChild<QAction*>(Action);
  if (action == nullptr) return "no such action";
  // Runs inside the dialog's own modal loop (or, when none opened, later).
  auto answer = std::make_shared<std::string>("no dialog");
  QTimer::singleShot(0, &Window, [answer, Settings] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    for (const QString& setting : Settings) {
      if (!Set(*dialog, setting)) {
        *answer = "no control " + setting.toStdString();
        dialog->reject();
        return;
      }
    }
    dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    if (!dialog->isVisible()) {
      *answer = "done";
      return;
    }
    *answer = "stayed";
    for (const QLabel* label : dialog->findChildren<QLabel*>())
      if (label->isVisible() && label->objectName().endsWith("Error")) *answer += " " + label->text().toStdString();
    dialog->reject();
  });
  action->trigger();
  return *answer;
}

std::string Obey(TfrmMain& Window, const std::string& Order) {
  const QStringList words = QString::fromStdString(Order).split(' ', Qt::SkipEmptyParts);
  if (words.size() == 3 && words[0] == "key") return PressKey(Window, words[1], words[2]);
  if (words.size() >= 2 && words[0] == "dialog") return FillInDialog(Window, words[1], words.mid(2));
  return "unknown order " + Order;
}

}  // namespace

int main(int argc, char** argv) {
  std::unique_ptr<velquor::test::TStartupAnswerer> answerer;
  std::unique_ptr<velquor::test::TStandardInputOrders> input;
  TMixDemoHooks hooks;
  hooks.BeforeStartup = [&] { answerer = std::make_unique<velquor::test::TStartupAnswerer>(); };
  hooks.AfterStartup = [&](TfrmMain&) { answerer.reset(); };
  hooks.Run = [&](TfrmMain& Window) {
    std::cout << "ready" << std::endl;
    input = std::make_unique<velquor::test::TStandardInputOrders>(
        [&Window](const std::string& Order) { std::cout << "answer " << Obey(Window, Order) << std::endl; });
    const int code = QApplication::exec();
    input.reset();
    return code;
  };
  return MixDemoMain(argc, argv, hooks);
}
