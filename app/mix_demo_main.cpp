#include "app/mix_demo_main.h"

#include <QApplication>
#include <QTimer>

#include "app/mix_demo_options.h"
#include "app/mix_demo_osc.h"
#include "app/mix_demo_remote.h"
#include "app/single_instance.h"
#include "desktop/desktop_identity.h"
#include "midi/midi_settings.h"
#include "platform/stop_notifier.h"
#include "platform/stop_signals.h"
#include "serial/comselect.h"

int MixDemoMain(int& Argc, char** Argv, const TMixDemoHooks& Hooks) {
  TMixDemoCommandLine CommandLine;
  if (!AcceptMixDemoCommandLine(Argc, Argv, CommandLine)) return CommandLine.Exit;
  const QString& ScenePath = CommandLine.ScenePath;
  std::optional<TMidiSetup>& Midi = CommandLine.Midi;
  QApplication app(Argc, Argv);
  QApplication::setApplicationName("Velquor Mixer Demo");
  // The window icon and the tie to the installed desktop entry.
  Q_INIT_RESOURCE(velquor_app_icons);
  SetDesktopIdentity(QStringLiteral("org.velquor.MixerDemo"));
  // A mixer of this session runs already: it takes the scene (or comes to
  // the front), and this start ends before it asks for a port.
  TSingleInstance Instance(MixerInstanceName());
  if (Instance.HandedOver(ScenePath)) return 0;
  // Ctrl+C, SIGTERM and SIGHUP end the mixer as a closed window does: the
  // loop (the port dialog's as well) quits, and the window, going out of
  // scope, closes the port.
  platform::TStopNotifier Stop;
  if (Hooks.BeforeStartup) Hooks.BeforeStartup();
  TfrmMain frmMain(Hooks.TickSource);
  // The command line's MIDI ports for this run, with the controls taught
  // before; else the set-up kept.
  const TMidiSetup Kept = ReadMidiSettings();
  if (Midi) Midi->Learned = Kept.Learned;
  const TMidiSetup& Setup = Midi ? *Midi : Kept;
  if (Setup.Active()) frmMain.StartMidi(Setup);
  TMixDemoOsc Osc(frmMain, CommandLine);
  TMixDemoRemote Remote(frmMain, CommandLine, Osc);
  if (Hooks.AfterStartup) Hooks.AfterStartup(frmMain);
  // Stopped during the start-up: no second listing of the ports.
  if (platform::StopSignal() != 0) return platform::StoppedExitStatus();
  TfrmComSelect frmComSelect;
  frmMain.show();
  Osc.TellWhyNot();
  Remote.TellWhyNot();
  // After the start-up stream, as the user would open it, and from inside
  // the loop: a stop while its message is shown then ends that message's
  // loop and this one (a stop before exec would be lost, as exec starts
  // afresh).
  if (!ScenePath.isEmpty())
    QTimer::singleShot(0, &frmMain, [&frmMain, ScenePath] {
      frmMain.OpenSceneAndTell(ScenePath);
      if (platform::StopSignal() != 0) QCoreApplication::exit(0);
    });
  // A second start's scenes (those that came during the start-up first),
  // from inside the loop as well.
  QTimer::singleShot(0, &frmMain, [&frmMain, &Instance] {
    Instance.Serve({[&frmMain](const QString& Path) { frmMain.OpenSceneAndTell(Path); },
                    [&frmMain] {
                      frmMain.setWindowState(frmMain.windowState() & ~Qt::WindowMinimized);
                      frmMain.raise();
                      frmMain.activateWindow();
                    }});
  });
  const int Loop = Hooks.Run ? Hooks.Run(frmMain) : QApplication::exec();
  return platform::StopSignal() != 0 ? platform::StoppedExitStatus() : Loop;
}
