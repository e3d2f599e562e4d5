#include "app/track_bar.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <optional>

#include "app/track_bar_accessible.h"

namespace {

// The keys a Windows track bar answers, and what each does to the position.
std::optional<QAbstractSlider::SliderAction> ActionOfKey(int Key) {
  switch (Key) {
    case Qt::Key_Left:
    case Qt::Key_Up:
      return QAbstractSlider::SliderSingleStepSub;
    case Qt::Key_Right:
    case Qt::Key_Down:
      return QAbstractSlider::SliderSingleStepAdd;
    case Qt::Key_PageUp:
      return QAbstractSlider::SliderPageStepSub;
    case Qt::Key_PageDown:
      return QAbstractSlider::SliderPageStepAdd;
    case Qt::Key_Home:
      return QAbstractSlider::SliderToMinimum;
    case Qt::Key_End:
      return QAbstractSlider::SliderToMaximum;
    default:
      return std::nullopt;
  }
}

}  // namespace

TTrackBar::TTrackBar(QWidget* Parent) : QSlider(Qt::Vertical, Parent) {
  InstallTrackBarAccessible();
  // Min at the top; the wheel turned up moves the thumb up, as on Windows.
  setInvertedAppearance(true);
  setInvertedControls(true);
  // Every new value notifies, whoever set it. An action that leaves the
  // position where it was (a key at the end of the range) changes no value,
  // so it notifies by itself.
  connect(this, &QAbstractSlider::valueChanged, this, &TTrackBar::OnChange);
  connect(this, &QAbstractSlider::actionTriggered, this, &TTrackBar::ActionTriggered);
  connect(this, &QAbstractSlider::sliderPressed, this, [this] { FThumbMoved = false; });
  connect(this, &QAbstractSlider::sliderMoved, this, [this] { FThumbMoved = true; });
  connect(this, &QAbstractSlider::sliderReleased, this, &TTrackBar::ThumbReleased);
}

void TTrackBar::SetValueText(TValueText ValueText) { FValueText = std::move(ValueText); }

QString TTrackBar::ValueText() const { return FValueText ? FValueText(value()) : QString::number(value()); }

void TTrackBar::ActionTriggered() {
  // The action has placed the thumb already; the value follows it only when
  // it differs, and then valueChanged notifies.
  if (sliderPosition() == value()) emit OnChange();
}

void TTrackBar::ThumbReleased() {
  if (FThumbMoved) emit OnChange();  // the thumb's final position
  emit OnChange();                    // the end of the move
}

void TTrackBar::keyPressEvent(QKeyEvent* Event) {
  if (const auto action = ActionOfKey(Event->key())) {
    triggerAction(*action);
    Event->accept();
    return;
  }
  QSlider::keyPressEvent(Event);
}

void TTrackBar::keyReleaseEvent(QKeyEvent* Event) {
  if (ActionOfKey(Event->key())) {
    // A held key repeats its presses only; its one release ends the move.
    if (!Event->isAutoRepeat()) emit OnChange();
    Event->accept();
    return;
  }
  QSlider::keyReleaseEvent(Event);
}

void TTrackBar::mousePressEvent(QMouseEvent* Event) {
  QSlider::mousePressEvent(Event);
  // A press beside the thumb has paged once and repeats while held.
  FPaging = repeatAction() != SliderNoAction;
}

void TTrackBar::mouseReleaseEvent(QMouseEvent* Event) {
  const bool endsPaging = FPaging && Event->buttons() == Qt::NoButton;
  if (endsPaging) FPaging = false;
  QSlider::mouseReleaseEvent(Event);
  if (endsPaging) emit OnChange();
}
