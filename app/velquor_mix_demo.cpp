// Program entry of the mixer: --help and --version are answered before
// anything starts; otherwise the main window runs the whole start-up while it
// is created, and the message loop runs until the window is closed. Nothing
// is sent on the way out.
#include <QApplication>

#include "app/mix_demo.h"
#include "app/mix_demo_options.h"
#include "serial/comselect.h"

int main(int argc, char** argv) {
  int Exit = 0;
  if (!AcceptMixDemoCommandLine(argc, argv, Exit)) return Exit;
  QApplication app(argc, argv);
  QApplication::setApplicationName("Velquor Mixer Demo");
  // Ties the window to its installed desktop entry (name and icon).
  QApplication::setDesktopFileName("org.velquor.MixerDemo");
  TfrmMain frmMain;
  // A second port dialog form, never shown; its creation lists the ports
  // again and finds none while the mixer holds one.
  TfrmComSelect frmComSelect;
  frmMain.show();
  return app.exec();
}
