// What the window shows while "Learn MIDI control" waits: a notice that
// does not hold up the window ("Waiting for a MIDI control for Ch. 1 - Esc
// cancels"), closed when learning ends (a control taught, the wait timed
// out); Esc in the notice or in the window, or its Cancel button, cancel
// the wait. When the control moved drives another mixer control already,
// it asks before moving it.
#pragma once

#include <QMessageBox>
#include <QObject>
#include <QPointer>

#include "midi/midi_surface.h"

class QShortcut;
class QWidget;

class TLearningNotice : public QObject {
  Q_OBJECT

public:
  // Shows its notice over Window while Surface learns; both outlive it.
  TLearningNotice(QWidget& Window, TMidiSurface& Surface);
  // The notice while it shows; none otherwise.
  QMessageBox* Notice() const { return FNotice.data(); }

private:
  void Follow();
  void AskRebind(TMixerControl Control, const TLearnedControl& Learned, TMixerControl Other);

  QWidget& FWindow;
  TMidiSurface& FSurface;
  QShortcut* FEscape = nullptr;
  QPointer<QMessageBox> FNotice;
};
