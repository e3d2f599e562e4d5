#include "board/row_scroll.h"

#include <QScrollBar>

TRowScroll::TRowScroll(QWidget* Row, QWidget* Parent) : QScrollArea(Parent) {
  setObjectName("rowScroll");
  setFrameShape(QFrame::NoFrame);
  setWidgetResizable(true);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  // The row keeps its own height, whatever height the area had a moment ago.
  Row->setSizePolicy(Row->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
  setWidget(Row);
  // The bar shows once the row is cut: the row's height grows by the bar's.
  connect(horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this] { updateGeometry(); });
}

int TRowScroll::ScrollBarHeight() const {
  const QScrollBar* Bar = horizontalScrollBar();
  return Bar->maximum() > Bar->minimum() ? Bar->sizeHint().height() : 0;
}

QSize TRowScroll::sizeHint() const {
  const QSize Row = widget()->sizeHint();
  return {Row.width(), Row.height() + ScrollBarHeight()};
}

QSize TRowScroll::minimumSizeHint() const {
  return {horizontalScrollBar()->sizeHint().width(), sizeHint().height()};
}
