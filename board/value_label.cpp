/*
 * Fixes the label at its size hint, measured again after a new text, font or style.
 */
#include "board/value_label.h"

#include <QEvent>

TValueLabel::TValueLabel(QWidget* Parent) : QLabel(Parent) { Fit(); }

void TValueLabel::Show(const QString& Text) {
  if (Text == text()) return;
  setText(Text);
  Fit();
}

void TValueLabel::changeEvent(QEvent* Event) {
  // QLabel goes first, so that the hint reflects the new font.
  QLabel::changeEvent(Event);
  if (Event->type() == QEvent::FontChange || Event->type() == QEvent::StyleChange) Fit();
}

void TValueLabel::Fit() {
  const QSize Hint = sizeHint();
  if (minimumSize() != Hint || maximumSize() != Hint) setFixedSize(Hint);
}
