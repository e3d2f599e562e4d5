#include "app/track_bar.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleOptionSlider>
#include <QStylePainter>
#include <cmath>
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
  connect(this, &QAbstractSlider::valueChanged, this, [this] {
    if (!FQuiet) emit OnChange();
  });
  connect(this, &QAbstractSlider::actionTriggered, this, &TTrackBar::ActionTriggered);
  connect(this, &QAbstractSlider::sliderPressed, this, [this] { FThumbMoved = false; });
  connect(this, &QAbstractSlider::sliderMoved, this, [this] { FThumbMoved = true; });
  connect(this, &QAbstractSlider::sliderReleased, this, &TTrackBar::ThumbReleased);
  // QAbstractSlider announces the new value; the text that goes with it is
  // the description, which screen readers read again when told it changed.
  connect(this, &QAbstractSlider::valueChanged, this, [this] {
    if (!QAccessible::isActive()) return;
    QAccessibleEvent event(this, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&event);
  });
}

void TTrackBar::SetPositionQuietly(int Position) {
  FQuiet = true;
  setValue(Position);
  FQuiet = false;
}

void TTrackBar::SetAccessibleValue(TAccessibleValue Value) { FAccessibleValue = std::move(Value); }

double TTrackBar::AccessibleValueOf(int Position) const {
  return FAccessibleValue.ValueOfPosition ? FAccessibleValue.ValueOfPosition(Position) : Position;
}

int TTrackBar::PositionOfAccessibleValue(double Value) const {
  if (FAccessibleValue.PositionOfValue) return FAccessibleValue.PositionOfValue(Value);
  return static_cast<int>(std::lround(Value));
}

double TTrackBar::AccessibleValue() const { return AccessibleValueOf(value()); }

QString TTrackBar::ValueText() const {
  return FAccessibleValue.Text ? FAccessibleValue.Text(value()) : QString::number(value());
}

void TTrackBar::paintEvent(QPaintEvent*) {
  // Painted as an ordinary vertical slider, whose minimum is at the bottom,
  // at the mirrored position: the thumb stands where it stands, and a style
  // that fills the groove fills it from the bottom (the quietest) up to it.
  QStylePainter painter(this);
  QStyleOptionSlider option;
  initStyleOption(&option);
  option.upsideDown = !option.upsideDown;
  option.sliderPosition = option.maximum - option.sliderPosition + option.minimum;
  option.sliderValue = option.maximum - option.sliderValue + option.minimum;
  option.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
  painter.drawComplexControl(QStyle::CC_Slider, option);
}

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
