// The mixer's start-up to its port dialog: the program entry itself
// (MixDemoMain) with COM1 a pseudo-terminal, timed by ReportWhenDialogShown,
// which ends the process as soon as the dialog has been painted.
#include <stdlib.h>

#include "app/mix_demo_main.h"
#include "bench/dialog_shown.h"
#include "tests/support/port_table_env.h"
#include "tests/support/pseudo_terminal.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  velquor::test::PseudoTerminal board;
  velquor::test::ScopedPortTable table({board.DevicePath()});
  TMixDemoHooks hooks;
  hooks.BeforeStartup = [] { velquor::bench::ReportWhenDialogShown(); };
  return MixDemoMain(argc, argv, hooks);
}
