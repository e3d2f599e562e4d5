// The mixer's OSC surface as the program starts it: on the command line's
// set-up (--osc) or else the one kept in the settings, when that one is on;
// and OSC's section of the "Remote..." dialog, whose set-up, once OK'd and
// changed, is kept in the settings and in effect at once (the command line
// wins only for the start of its run). A port that cannot be had is told
// over the window once it shows, or once the dialog closes (and on standard
// error), and the mixer goes on without OSC. Without OSC in the build there
// is nothing to start and the dialog has no such section.
#pragma once

#include <QPointer>
#include <QString>
#include <memory>

#include "app/mix_demo_options.h"

class TfrmMain;
class TOscSection;
class TOscSurface;
class TRemoteDialog;

class TMixDemoOsc {
public:
  TMixDemoOsc(TfrmMain& Window, const TMixDemoCommandLine& CommandLine);
  ~TMixDemoOsc();
  // Once the window shows: a notice, not modal, when OSC could not listen.
  void TellWhyNot();
  // Adds OSC's section, showing the set-up in effect, to Dialog.
  void AddTo(TRemoteDialog& Dialog);
  // After the dialog's OK: the section's set-up, when it differs from the
  // one in effect (or that one could not listen), is kept and started.
  void TakeFromDialog();

private:
  void Listen();
  QString Status() const;

  TfrmMain& FWindow;
#ifdef VELQUOR_HAVE_OSC
  std::unique_ptr<TOscSurface> FSurface;
  TOscSetup FSetup;  // in effect
  QPointer<TOscSection> FSection;
#endif
  QString FError;
};
