// The "MIDI" dialog: which API, which input (and a second one) and output port (the ports are
// listed afresh when it opens and when the API changes), and how the input
// is read ("Mackie Control" or "Learned controls"), and for each learned
// control whether it is sent its target's state (feedback). It hands back a plain
// TMidiSetup through GetSelection and never touches a port itself. When the
// build or the system has no MIDI ports, it says so and OK keeps MIDI off.
#pragma once

#include <QDialog>
#include <QString>
#include <array>

#include "midi/midi_setup.h"

class QCheckBox;
class QComboBox;
class QLabel;

class TfrmMidi : public QDialog {
  Q_OBJECT

public:
  // Current: the set-up in use, preselected where its ports are listed.
  // Status: a line on the connection now (the ports taken, messages dropped).
  TfrmMidi(const TMidiSetup& Current, const QString& Status, QWidget* Parent = nullptr);

  // The choice: the current set-up with the API, ports and mode of the
  // dialog; a port left at "(none)" is an empty name.
  TMidiSetup GetSelection() const;

private:
  void ListPorts();

  TMidiSetup FCurrent;
  QComboBox* cbApi = nullptr;
  QComboBox* cbInput = nullptr;
  QComboBox* cbSecondInput = nullptr;  // read alike (a pad beside a fader box)
  QComboBox* cbOutput = nullptr;
  QComboBox* cbMode = nullptr;
  QLabel* lbPorts = nullptr;
  // One for each learned control, in TMixerControl order; null where none is learned.
  std::array<QCheckBox*, kMixerControlCount> cbFeedback{};
};
