// A row of radio buttons that the keyboard and assistive technology treat as
// one group: the group carries a name ("Monitor source") and the grouping
// role, and the arrow keys move through its buttons in the order they were
// added, checking the button reached and wrapping at either end, as a Windows
// radio group does. Qt alone moves by the buttons' positions on the screen,
// so a button placed a few pixels higher would be reached out of turn.
// The buttons are the group's children, so checking one unchecks the others.
#pragma once

#include <QWidget>
#include <vector>

class QRadioButton;

class TRadioGroup : public QWidget {
  Q_OBJECT

public:
  // A group named AccessibleName, placed at Geometry within Parent.
  TRadioGroup(QWidget* Parent, const QString& AccessibleName, const QRect& Geometry);

  // A new button in the group at Geometry within the group, after those
  // added before it.
  QRadioButton* AddButton(const char* ObjectName, const QRect& Geometry);

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  std::vector<QRadioButton*> FButtons;
};
