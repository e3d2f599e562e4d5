// The OSC part of the "Remote..." dialog, a group box of its own: whether
// the mixer receives OSC, on which UDP port (1 to 65535, as --osc takes),
// which hosts of the LAN may send besides this computer (addresses, each
// checked as --osc-allow checks it), whether /reload may reload the
// processor's program, and a line on what is in effect now. Check, on OK,
// shows beside the hosts' field why one is not an address and keeps the
// dialog open; Setup hands back the plain value the user chose.
#pragma once

#include <QGroupBox>
#include <QString>

#include "osc/osc_setup.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QSpinBox;

class TOscSection : public QGroupBox {
  Q_OBJECT

public:
  // Current: the set-up in effect; Status: a line on it ("Receiving OSC on
  // UDP port 8000.", or why not).
  TOscSection(const TOscSetup& Current, const QString& Status, QWidget* Parent = nullptr);

  // True when every allowed host is an address; otherwise false, with the
  // reason shown and the hosts' field focused.
  bool Check();
  // What the user chose (the hosts as typed, trimmed); valid once Check is true.
  TOscSetup Setup() const;

private:
  QStringList AllowedTexts() const;

  QCheckBox* FEnabled = nullptr;
  QSpinBox* FPort = nullptr;
  QLineEdit* FAllowed = nullptr;
  QCheckBox* FAllowReload = nullptr;
  QLabel* FAllowedError = nullptr;
};
