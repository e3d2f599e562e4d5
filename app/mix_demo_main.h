// The mixer's program entry as one function: main calls it, and so do the
// programs that must start the mixer exactly as a user's start does (the
// fault tests' second mixer process, the memory benchmark), each through the
// hooks below instead of a copy of main. The steps: the command line (--help
// and --version are answered before anything starts), the application, the
// hand-over to a mixer of this session that runs already (single_instance.h:
// this start then ends with 0), the main
// window (whose creation runs the whole start-up, port dialog included), a
// second port dialog form that is never shown (its creation lists the ports
// again and finds none while the mixer holds one), the window shown, then the
// message loop until the window is closed. Nothing is sent on the way out.
// SIGINT, SIGTERM and SIGHUP end it the same way, at any of these steps: the
// port is closed and the device gets its settings back (stop_signals.h).
// A failed write to the board is the window's affair (mix_demo.h).
#pragma once

#include <functional>

#include "app/mix_demo.h"

struct TMixDemoHooks {
  // The main window's millisecond clock.
  TfrmMain::TTickSource TickSource = &TfrmMain::SteadyMilliseconds;
  // Runs once the application exists, just before the main window is created.
  std::function<void()> BeforeStartup;
  // Runs once the main window's start-up is over, before the second form.
  std::function<void(TfrmMain& Window)> AfterStartup;
  // Runs instead of the message loop once the window is shown; its result is
  // the program's exit code. Empty: QApplication::exec.
  std::function<int(TfrmMain& Window)> Run;
};

// The program's exit code: that of the command line when it ends the program
// there (0 after --help, 2 for an unknown option), else that of the message
// loop (0 once the window is closed), or of Hooks.Run; 128 + the signal
// when a stop signal ended it. Argc and Argv must outlive the call, as Qt's
// application object keeps them.
int MixDemoMain(int& Argc, char** Argv, const TMixDemoHooks& Hooks = {});
