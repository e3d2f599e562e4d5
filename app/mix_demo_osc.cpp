#include "app/mix_demo_osc.h"

#include <QMessageBox>
#include <cstdio>

#include "app/mix_demo.h"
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
  auto* notice = new QMessageBox(QMessageBox::Warning, FWindow.windowTitle(), FError, QMessageBox::Ok, &FWindow);
  notice->setObjectName("msgOsc");
  notice->setWindowModality(Qt::NonModal);
  notice->setAttribute(Qt::WA_DeleteOnClose);
  notice->show();
}
