// The mixer's OSC surface as the program starts it: on the command line's
// set-up (--osc) or else the one kept in the settings, when that one is on.
// A port that cannot be had is told over the window once it shows (and on
// standard error), and the mixer goes on without OSC. Without OSC in the
// build there is nothing to start.
#pragma once

#include <QString>
#include <memory>

#include "app/mix_demo_options.h"

class TfrmMain;
class TOscSurface;

class TMixDemoOsc {
public:
  TMixDemoOsc(TfrmMain& Window, const TMixDemoCommandLine& CommandLine);
  ~TMixDemoOsc();
  // Once the window shows: a notice, not modal, when OSC could not listen.
  void TellWhyNot();

private:
  TfrmMain& FWindow;
#ifdef VELQUOR_HAVE_OSC
  std::unique_ptr<TOscSurface> FSurface;
#endif
  QString FError;
};
