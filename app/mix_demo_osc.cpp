#include "app/mix_demo_osc.h"

#include <cstdio>

#include "app/mix_demo.h"
#include "app/notice.h"
#ifdef VELQUOR_HAVE_OSC
#include "osc/osc_surface.h"
#endif

TMixDemoOsc::TMixDemoOsc(TfrmMain& Window, const TMixDemoCommandLine& CommandLine) : FWindow(Window) {
#ifdef VELQUOR_HAVE_OSC
  const TOscSetup setup = CommandLine.Osc ? *CommandLine.Osc : ReadOscSettings();
  if (!setup.Enabled) return;
  FSurface = std::make_unique<TOscSurface>(Window.Session());
  if (!FSurface->Start(setup, FError)) {
    FSurface.reset();
    std::fprintf(stderr, "velquor_mix_demo: %s\n", FError.toLocal8Bit().constData());
  }
#else
  (void)CommandLine;
#endif
}

TMixDemoOsc::~TMixDemoOsc() = default;

void TMixDemoOsc::TellWhyNot() {
  if (FError.isEmpty()) return;
  NewNotice(FWindow, FWindow.windowTitle(), FError, "msgOsc")->show();
}
