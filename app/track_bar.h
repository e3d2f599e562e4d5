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
//   - a position set by the program: one, only when it differs; none for
//     SetPositionQuietly (the thumb follows what another surface did).
// The keys move the thumb as on Windows: Left and Up towards the top
// (position Min), Right and Down towards the bottom, whatever the layout
// direction. What screen readers read and set instead of the bare position
// (a gain in dB and its text) comes from the owner.
//
// Drawn as a fader: whatever the style, the groove is filled (where the style
// fills it at all) from the bottom up to the thumb, so the fill grows with the
// level although position Min is at the top.
#pragma once

#include <QSlider>
#include <QString>
#include <functional>

class TTrackBar : public QSlider {
  Q_OBJECT

public:
  // What assistive technology reads for a position: a value (the gain in dB),
  // the position nearest a value (limited to Min..Max by the slider), and the
  // text to announce ("-3.8 dB").
  struct TAccessibleValue {
    std::function<double(int Position)> ValueOfPosition;
    std::function<int(double Value)> PositionOfValue;
    std::function<QString(int Position)> Text;
  };

  // Vertical, Min at the top.
  explicit TTrackBar(QWidget* Parent = nullptr);

  void SetAccessibleValue(TAccessibleValue Value);
  // The thumb to Position without a notification; screen readers are told
  // of the new value as for any other.
  void SetPositionQuietly(int Position);
  // The current position's value and text; the position itself while no
  // TAccessibleValue is set.
  double AccessibleValue() const;
  QString ValueText() const;
  // The value of a position, and the position nearest a value.
  double AccessibleValueOf(int Position) const;
  int PositionOfAccessibleValue(double Value) const;

signals:
  // One scroll notification (the track bar's OnChange).
  void OnChange();

protected:
  void keyPressEvent(QKeyEvent* Event) override;
  void keyReleaseEvent(QKeyEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;
  void paintEvent(QPaintEvent* Event) override;

private:
  void ActionTriggered();
  void ThumbReleased();

  TAccessibleValue FAccessibleValue;
  bool FPaging = false;      // the groove is held: its release ends a move
  bool FThumbMoved = false;  // the thumb went to a new position since its press
  bool FQuiet = false;       // SetPositionQuietly is setting the value
};
