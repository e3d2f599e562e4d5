/*
 * Keeps a notice and an Esc shortcut in step with the surface's learning state, and asks before a
 * control changes its target. Follow runs on each LearningChanged and reads the state afresh from
 * the surface, so starting, retargeting and ending all take the same path.
 */
#include "midi/learning_notice.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QShortcut>
#include <QWidget>

TLearningNotice::TLearningNotice(QWidget& Window, TMidiSurface& Surface)
    : QObject(&Window), FWindow(Window), FSurface(Surface) {
  FEscape = new QShortcut(QKeySequence(Qt::Key_Escape), &Window);
  // Enabled only while learning, so that Esc keeps its usual meaning in the window the rest of the
  // time.
  FEscape->setEnabled(false);
  connect(FEscape, &QShortcut::activated, &Surface, &TMidiSurface::CancelLearn);
  connect(&Surface, &TMidiSurface::LearningChanged, this, &TLearningNotice::Follow);
  // Asked once the message that taught it has been taken in, not inside it.
  connect(&Surface, &TMidiSurface::RebindAsked, this,
          [this](TMixerControl Control, const TLearnedControl& Learned, TMixerControl Other) {
            // Learned is captured by copy, because the signal's reference may be gone when the
            // queued call runs.
            QMetaObject::invokeMethod(
                this, [this, Control, Learned, Other] { AskRebind(Control, Learned, Other); }, Qt::QueuedConnection);
          });
}

void TLearningNotice::Follow() {
  const std::optional<TMixerControl> learning = FSurface.Learning();
  FEscape->setEnabled(learning.has_value());
  if (!learning) {
    if (FNotice) FNotice->close();
    return;
  }
  if (!FNotice) {
    FNotice = new QMessageBox(QMessageBox::Information, QGuiApplication::applicationDisplayName(), QString(), QMessageBox::Cancel, &FWindow);
    FNotice->setObjectName("msgLearn");
    FNotice->setWindowModality(Qt::NonModal);
    // Closing deletes the box, FNotice then turns null by itself, and a later Follow builds a new
    // one.
    FNotice->setAttribute(Qt::WA_DeleteOnClose);
    connect(FNotice, &QMessageBox::rejected, &FSurface, &TMidiSurface::CancelLearn);
  }
  FNotice->setText(QStringLiteral("Waiting for a MIDI control for %1 - Esc cancels")
                       .arg(QString::fromStdString(ControlName(*learning))));
  FNotice->show();
  FNotice->raise();
}

void TLearningNotice::AskRebind(TMixerControl Control, const TLearnedControl& Learned, TMixerControl Other) {
  // The present target comes before the proposed one, hence Other before Control. One arg call
  // fills all three places at once, so a percent sign in a name is not taken for a place.
  const QString question = QStringLiteral("The MIDI control %1 drives %2. Should it drive %3 instead?")
                               .arg(QString::fromStdString(DescribeLearnedControl(Learned)),
                                    QString::fromStdString(ControlName(Other)),
                                    QString::fromStdString(ControlName(Control)));
  QMessageBox box(QMessageBox::Question, QGuiApplication::applicationDisplayName(), question, QMessageBox::Yes | QMessageBox::No, &FWindow);
  box.setObjectName("msgRebind");
  box.setDefaultButton(QMessageBox::No);
  // Waits here in an event loop of its own until answered. No is the default button, so Enter
  // leaves the binding as it is; only Yes reaches Bind.
  if (box.exec() == QMessageBox::Yes) FSurface.Bind(Control, Learned);
}
