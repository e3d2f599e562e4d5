// A vertical track bar that notifies as a Windows track bar sends its scroll
// notifications, which is what the mixer window counts on: every notification
// runs the window's slider handler once. A QSlider alone signals only new
// values, so this class adds the notifications that carry none:
//   - a direction key (arrows, Page Up/Down, Home, End) pressed: one, also at
//     the end of the range where the position stays; each auto-repeat of the
//     key another; the key's release: one end-of-move notification;
//   - a press in the groove beside the thumb: one page notification, more
//     while it is held (auto-repeat); the button's release: one end-of-move;
//   - a drag of the thumb: one per new position; the release: a
//     thumb-position and an end-of-move notification (two);
//   - a press on the thumb released without moving it: one end-of-move;
//   - a position set by the program: one, only when it differs.
// The keys move the thumb as on Windows: Left and Up towards the top
// (position Min), Right and Down towards the bottom, whatever the layout
// direction. The position's text for screen readers comes from the owner.
#pragma once

#include <QSlider>
#include <QString>
#include <functional>

class TTrackBar : public QSlider {
  Q_OBJECT

public:
  // The text that a screen reader announces for a position ("-3.8 dB").
  using TValueText = std::function<QString(int Position)>;

  // Vertical, Min at the top.
  explicit TTrackBar(QWidget* Parent = nullptr);

  void SetValueText(TValueText ValueText);
  // The text of the current position; the number itself while none is set.
  QString ValueText() const;

signals:
  // One scroll notification (the track bar's OnChange).
  void OnChange();

protected:
  void keyPressEvent(QKeyEvent* Event) override;
  void keyReleaseEvent(QKeyEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;

private:
  void ActionTriggered();
  void ThumbReleased();

  TValueText FValueText;
  bool FPaging = false;      // the groove is held: its release ends a move
  bool FThumbMoved = false;  // the thumb went to a new position since its press
};
