// What assistive technology reads from a TTrackBar: a slider named by the
// widget's accessible name ("Channel 1 gain") whose value is the track bar's
// value for its position (the gain in dB, from -60 to +12, one position's
// step apart), not the bare position number, so that Increase raises the
// gain. Its value text ("-3.8 dB" in the user's settings) is also its
// description, which reaches screen readers on every platform (the Linux
// accessibility bridge passes no value text on). Qt asks the installed
// factory before its own slider support, so every TTrackBar gets this
// interface; value changes are announced by QAbstractSlider itself.
#pragma once

#include <QAccessibleValueInterface>
#include <QAccessibleWidget>

class TTrackBar;

class TTrackBarAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
  explicit TTrackBarAccessible(TTrackBar* TrackBar);

  // The value text is the track bar's; name and the rest as for any widget.
  QString text(QAccessible::Text Kind) const override;
  void* interface_cast(QAccessible::InterfaceType Kind) override;

  // The track bar's value (dB) for the value interface; setting one moves the
  // thumb to the nearest position, as a position set by the program does.
  QVariant currentValue() const override;
  void setCurrentValue(const QVariant& Value) override;
  QVariant maximumValue() const override;
  QVariant minimumValue() const override;
  QVariant minimumStepSize() const override;

private:
  TTrackBar* TrackBar() const;
};

// Makes Qt use TTrackBarAccessible for every TTrackBar; later calls do nothing.
void InstallTrackBarAccessible();
