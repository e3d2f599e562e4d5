// What assistive technology reads from a TTrackBar: a slider named by the
// widget's accessible name ("Channel 1 gain") whose value is the track bar's
// text for its position ("-3.8 dB"), not the bare position number. Qt asks
// the installed factory before its own slider support, so every TTrackBar
// gets this interface; value changes are announced by QAbstractSlider itself.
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

  // The position itself, for the value interface; setting it moves the thumb
  // as a position set by the program does.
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
