// Program entry of the mixer: the main window runs the whole start-up while
// it is created; then the message loop runs until the window is closed.
// Nothing is sent on the way out.
#include <QApplication>

#include "app/mix_demo.h"
#include "serial/comselect.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Velquor Mixer Demo");
  TfrmMain frmMain;
  // A second port dialog form, never shown; its creation lists the ports
  // again and finds none while the mixer holds one.
  TfrmComSelect frmComSelect;
  frmMain.show();
  return app.exec();
}
