#include "app/mix_demo_main.h"

#include <QApplication>

#include "app/mix_demo_options.h"
#include "serial/comselect.h"

int MixDemoMain(int& Argc, char** Argv, const TMixDemoHooks& Hooks) {
  int Exit = 0;
  QString ScenePath;
  if (!AcceptMixDemoCommandLine(Argc, Argv, Exit, ScenePath)) return Exit;
  QApplication app(Argc, Argv);
  QApplication::setApplicationName("Velquor Mixer Demo");
  // Ties the window to its installed desktop entry (name and icon).
  QApplication::setDesktopFileName("org.velquor.MixerDemo");
  if (Hooks.BeforeStartup) Hooks.BeforeStartup();
  TfrmMain frmMain(Hooks.TickSource);
  if (Hooks.AfterStartup) Hooks.AfterStartup(frmMain);
  TfrmComSelect frmComSelect;
  frmMain.show();
  // After the start-up stream, as the user would open it.
  if (!ScenePath.isEmpty()) frmMain.OpenSceneAndTell(ScenePath);
  return Hooks.Run ? Hooks.Run(frmMain) : QApplication::exec();
}
