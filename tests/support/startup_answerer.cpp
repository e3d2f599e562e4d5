/*
 * A zero-interval timer fires on each pass of the running event loop, a modal window's nested one
 * included; its handler looks up the active modal window, notes its contents, then dismisses it.
 */
#include "tests/support/startup_answerer.h"

#include <QApplication>
#include <QComboBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "serial/comselect.h"

namespace velquor::test {

std::string PortItems(const TfrmComSelect& Form) {
  std::string items;
  for (int item = 0; item < Form.cbComPort->count(); ++item) {
    if (item > 0) items += ',';
    items += Form.cbComPort->itemText(item).toStdString();
  }
  return items;
}

TStartupAnswerer::TStartupAnswerer() : FTimer(std::make_unique<QTimer>()) {
  FTimer->setInterval(0);
  QObject::connect(FTimer.get(), &QTimer::timeout, [this] { AnswerModal(); });
  FTimer->start();
}

TStartupAnswerer::~TStartupAnswerer() = default;

void TStartupAnswerer::AnswerModal() {
  QWidget* modal = QApplication::activeModalWidget();
  if (!modal || modal == FLastAnswered) return;
  // Remembered before the click, so a window still modal on the next tick is not counted twice.
  // The QPointer turns null when that window is destroyed, so a new one at the same address is
  // answered.
  FLastAnswered = modal;
  if (auto* dialog = qobject_cast<TfrmComSelect*>(modal)) {
    FAnswers.DialogShown = true;
    FAnswers.ListedPorts = PortItems(*dialog);
    dialog->btOK->click();
  } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
    FAnswers.Message = box->text().toStdString();
    FAnswers.MessageTitle = box->windowTitle().toStdString();
    ++FAnswers.MessagesShown;
    box->accept();
  }
}

}  // namespace velquor::test
