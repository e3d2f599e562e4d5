#include "app/track_bar_accessible.h"

#include "app/track_bar.h"

namespace {

QAccessibleInterface* TrackBarFactory(const QString& ClassName, QObject* Object) {
  if (ClassName != QLatin1String(TTrackBar::staticMetaObject.className())) return nullptr;
  auto* trackBar = qobject_cast<TTrackBar*>(Object);
  return trackBar ? new TTrackBarAccessible(trackBar) : nullptr;
}

}  // namespace

TTrackBarAccessible::TTrackBarAccessible(TTrackBar* TrackBar) : QAccessibleWidget(TrackBar, QAccessible::Slider) {}

TTrackBar* TTrackBarAccessible::TrackBar() const { return static_cast<TTrackBar*>(widget()); }

QString TTrackBarAccessible::text(QAccessible::Text Kind) const {
  if (Kind == QAccessible::Value) return TrackBar()->ValueText();
  return QAccessibleWidget::text(Kind);
}

void* TTrackBarAccessible::interface_cast(QAccessible::InterfaceType Kind) {
  if (Kind == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
  return QAccessibleWidget::interface_cast(Kind);
}

QVariant TTrackBarAccessible::currentValue() const { return TrackBar()->value(); }

void TTrackBarAccessible::setCurrentValue(const QVariant& Value) { TrackBar()->setValue(Value.toInt()); }

QVariant TTrackBarAccessible::maximumValue() const { return TrackBar()->maximum(); }

QVariant TTrackBarAccessible::minimumValue() const { return TrackBar()->minimum(); }

QVariant TTrackBarAccessible::minimumStepSize() const { return TrackBar()->singleStep(); }

void InstallTrackBarAccessible() {
  static const bool installed = [] {
    QAccessible::installFactory(&TrackBarFactory);
    return true;
  }();
  (void)installed;
}
