/*
 * Lets assistive technology read and set a track bar in its owner's units instead of bare
 * positions. The factory wraps each TTrackBar in a TTrackBarAccessible, which asks the track bar
 * to convert positions to values and text. A value set from outside is converted back to a
 * position and applied with setValue.
 */
#include "app/track_bar_accessible.h"

#include "app/track_bar.h"

#include <algorithm>
#include <cmath>

namespace {

QAccessibleInterface* TrackBarFactory(const QString& ClassName, QObject* Object) {
  if (ClassName != QLatin1String(TTrackBar::staticMetaObject.className())) return nullptr;
  auto* trackBar = qobject_cast<TTrackBar*>(Object);
  return trackBar ? new TTrackBarAccessible(trackBar) : nullptr;
}

}  // namespace

TTrackBarAccessible::TTrackBarAccessible(TTrackBar* TrackBar) : QAccessibleWidget(TrackBar, QAccessible::Slider) {}

// The constructor accepts nothing but a TTrackBar, so the cast needs no check.
TTrackBar* TTrackBarAccessible::TrackBar() const { return static_cast<TTrackBar*>(widget()); }

QString TTrackBarAccessible::text(QAccessible::Text Kind) const {
  // The description repeats the value's text because the track bar announces DescriptionChanged
  // with each new value.
  if (Kind == QAccessible::Value || Kind == QAccessible::Description) return TrackBar()->ValueText();
  return QAccessibleWidget::text(Kind);
}

void* TTrackBarAccessible::interface_cast(QAccessible::InterfaceType Kind) {
  // The cast must come before the conversion to void*, as the value interface is a second base
  // with its own address.
  if (Kind == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
  return QAccessibleWidget::interface_cast(Kind);
}

QVariant TTrackBarAccessible::currentValue() const { return TrackBar()->AccessibleValue(); }

void TTrackBarAccessible::setCurrentValue(const QVariant& Value) {
  bool isNumber = false;
  const double value = Value.toDouble(&isNumber);
  // What is not a number is ignored. setValue limits the position to the range and notifies only
  // if it changes.
  if (isNumber) TrackBar()->setValue(TrackBar()->PositionOfAccessibleValue(value));
}

// The value of either end, the lower one first: the position's direction
// may run against the value's.
QVariant TTrackBarAccessible::maximumValue() const {
  return std::max(TrackBar()->AccessibleValueOf(TrackBar()->minimum()),
                  TrackBar()->AccessibleValueOf(TrackBar()->maximum()));
}

QVariant TTrackBarAccessible::minimumValue() const {
  return std::min(TrackBar()->AccessibleValueOf(TrackBar()->minimum()),
                  TrackBar()->AccessibleValueOf(TrackBar()->maximum()));
}

QVariant TTrackBarAccessible::minimumStepSize() const {
  const TTrackBar* trackBar = TrackBar();
  const int span = trackBar->maximum() - trackBar->minimum();
  // An empty range has no step, and would divide by zero below.
  if (span <= 0) return 0.0;
  // An average over the range, as the values need not be evenly spaced: 100 positions spanning 50
  // dB with a single step of 2 give 50 / 100 * 2 = 1 dB.
  return std::abs(trackBar->AccessibleValueOf(trackBar->maximum()) - trackBar->AccessibleValueOf(trackBar->minimum())) /
         span * trackBar->singleStep();
}

void InstallTrackBarAccessible() {
  static const bool installed = [] {
    QAccessible::installFactory(&TrackBarFactory);
    return true;
  }();
  (void)installed;
}
