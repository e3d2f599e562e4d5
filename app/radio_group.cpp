/*
 * Builds a row of radio buttons and moves between them with the arrow keys. AddButton records each
 * button in FButtons and makes the group its event filter, so the group sees a key press before
 * the button does. eventFilter turns an arrow into a step, finds the next button by its place in
 * FButtons and consumes the key. The constructor also registers the factory that gives the group
 * its role for assistive technology.
 */
#include "app/radio_group.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QRadioButton>
#include <algorithm>

namespace {

QAccessibleInterface* RadioGroupFactory(const QString& ClassName, QObject* Object) {
  // Null leaves the object to the other factories.
  if (ClassName != QLatin1String(TRadioGroup::staticMetaObject.className())) return nullptr;
  auto* group = qobject_cast<TRadioGroup*>(Object);
  return group ? new QAccessibleWidget(group, QAccessible::Grouping) : nullptr;
}

void InstallRadioGroupAccessible() {
  // A static is initialised once, so many groups still install one factory.
  static const bool installed = [] {
    QAccessible::installFactory(&RadioGroupFactory);
    return true;
  }();
  (void)installed;
}

// +1 for the keys that move on, -1 for those that move back, 0 for others.
int StepOfKey(int Key) {
  switch (Key) {
    case Qt::Key_Right:
    case Qt::Key_Down:
      return 1;
    case Qt::Key_Left:
    case Qt::Key_Up:
      return -1;
    default:
      return 0;
  }
}

}  // namespace

TRadioGroup::TRadioGroup(QWidget* Parent, const QString& AccessibleName, const QRect& Geometry) : QWidget(Parent) {
  InstallRadioGroupAccessible();
  setAccessibleName(AccessibleName);
  setGeometry(Geometry);
}

QRadioButton* TRadioGroup::AddButton(const char* ObjectName, const QRect& Geometry) {
  auto* button = new QRadioButton(this);
  button->setObjectName(ObjectName);
  button->setGeometry(Geometry);
  button->installEventFilter(this);
  FButtons.push_back(button);
  return button;
}

bool TRadioGroup::eventFilter(QObject* Watched, QEvent* Event) {
  if (Event->type() != QEvent::KeyPress) return QWidget::eventFilter(Watched, Event);
  const auto* key = static_cast<QKeyEvent*>(Event);
  const int step = StepOfKey(key->key());
  const auto at = std::find(FButtons.begin(), FButtons.end(), Watched);
  // Arrows on the number pad carry KeypadModifier and count as plain ones; with Shift, Ctrl or Alt
  // the key goes on to the button.
  if (step == 0 || at == FButtons.end() || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
    return QWidget::eventFilter(Watched, Event);
  const auto count = static_cast<std::ptrdiff_t>(FButtons.size());
  // Adding count keeps the sum from going negative: of three buttons, Left on the first gives (0 -
  // 1 + 3) % 3 = 2, the last.
  QRadioButton* next = FButtons[static_cast<std::size_t>(((at - FButtons.begin()) + step + count) % count)];
  next->setFocus(Qt::TabFocusReason);
  // Reaching a button checks it; one already checked fires nothing.
  if (!next->isChecked()) next->click();
  // Consumed, or the button would make Qt's own move as well.
  return true;
}
