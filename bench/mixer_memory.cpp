// The mixer's peak memory after start-up: the program entry itself
// (MixDemoMain, with its whole start-up on a real clock), with COM1 a drained
// pseudo-terminal and the port dialog answered with OK; once the window is
// shown, its peak resident size is printed instead of running the loop.
#include <memory>
#include <stdlib.h>

#include "app/mix_demo_main.h"
#include "bench/drained_port.h"
#include "bench/peak_report.h"
#include "tests/support/startup_answerer.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  velquor::bench::TDrainedPort port;
  std::unique_ptr<velquor::test::TStartupAnswerer> answerer;
  TMixDemoHooks hooks;
  hooks.BeforeStartup = [&] { answerer = std::make_unique<velquor::test::TStartupAnswerer>(); };
  hooks.AfterStartup = [&](TfrmMain&) { answerer.reset(); };
  hooks.Run = [](TfrmMain&) { return velquor::bench::SettleAndPrintPeak(); };
  return MixDemoMain(argc, argv, hooks);
}
