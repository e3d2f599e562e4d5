// A value that the board window shows beside its caption and changes often
// (frame counts, mute, the monitor route, the line's rates). A plain QLabel
// asks the whole window to lay itself out again at every new text, five
// times a second at the line's rate, though the text's size seldom changes.
// This one is held at the size its text needs: a new text of the same size
// is only repainted, and the window is laid out again only when the size
// changes (more digits, a longer word, a bolder font). Qt Widgets.
#pragma once

#include <QLabel>

class TValueLabel : public QLabel {
  Q_OBJECT

public:
  explicit TValueLabel(QWidget* Parent = nullptr);
  // Shows Text (nothing happens when it is already shown).
  void Show(const QString& Text);

protected:
  void changeEvent(QEvent* Event) override;

private:
  // Holds the label at its text's size, when that changed.
  void Fit();
};
