// A row of controls (the board window's buttons) that scrolls sideways where
// the window is narrower than the row, so that the row never makes the window
// wider than a small screen's free area. It is as tall as the row, and taller
// by the scroll bar only while the bar shows: where the row fits, it looks and
// sits as the row alone would. Qt Widgets.
#pragma once

#include <QScrollArea>

class TRowScroll : public QScrollArea {
  Q_OBJECT

public:
  // Takes Row (a widget with the row's layout) as its own.
  explicit TRowScroll(QWidget* Row, QWidget* Parent = nullptr);

  QSize sizeHint() const override;
  // As tall as sizeHint, and only as wide as the scroll bar needs.
  QSize minimumSizeHint() const override;

private:
  int ScrollBarHeight() const;
};
