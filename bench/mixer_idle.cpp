// The idle mixer, for the count of its wake-ups: the program entry itself
// (MixDemoMain) with the port dialog answered with OK, COM1 the device given
// as argv[1] (the virtual board's) or, without one (or an empty one), no port
// at all, so that the mixer runs without a board. Later arguments go on to
// the mixer's command line (--midi-api jack --midi-in NAME, say). Once the
// window is shown it prints "ready" and runs its event loop until a stop
// signal ends it; script/bench counts its context switches meanwhile (and
// script/bench-wine those of the Windows build under Wine).
#include <QtGlobal>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/mix_demo_main.h"
#include "tests/support/port_table_env.h"
#include "tests/support/startup_answerer.h"

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  velquor::test::ScopedPortTable Table({argc > 1 ? std::string(argv[1]) : std::string()});
  // The program's name and the arguments after the device.
  std::vector<char*> MixerArgv{argv[0]};
  for (int index = 2; index < argc; ++index) MixerArgv.push_back(argv[index]);
  MixerArgv.push_back(nullptr);
  int MixerArgc = static_cast<int>(MixerArgv.size()) - 1;
  std::unique_ptr<velquor::test::TStartupAnswerer> Answerer;
  TMixDemoHooks Hooks;
  Hooks.BeforeStartup = [&] { Answerer = std::make_unique<velquor::test::TStartupAnswerer>(); };
  Hooks.AfterStartup = [&](TfrmMain&) {
    Answerer.reset();
    std::printf("ready\n");
    std::fflush(stdout);
  };
  return MixDemoMain(MixerArgc, MixerArgv.data(), Hooks);
}
