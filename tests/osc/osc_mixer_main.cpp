// The whole mixer as a user starts it (MixDemoMain with the command line it
// is given, --osc included), its start-up's port dialog answered with OK by
// TStartupAnswerer: for the tests of OSC through the real program. Prints
// "ready" once the window shows and runs until its standard input ends.
#include <QApplication>
#include <QSocketNotifier>
#include <iostream>
#include <memory>
#include <unistd.h>

#include "app/mix_demo_main.h"
#include "tests/support/startup_answerer.h"

int main(int argc, char** argv) {
  std::unique_ptr<velquor::test::TStartupAnswerer> answerer;
  std::unique_ptr<QSocketNotifier> input;
  TMixDemoHooks hooks;
  hooks.BeforeStartup = [&] { answerer = std::make_unique<velquor::test::TStartupAnswerer>(); };
  hooks.AfterStartup = [&](TfrmMain&) { answerer.reset(); };
  hooks.Run = [&](TfrmMain&) {
    std::cout << "ready" << std::endl;
    input = std::make_unique<QSocketNotifier>(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(input.get(), &QSocketNotifier::activated, [&] {
      char buffer[64];
      if (read(STDIN_FILENO, buffer, sizeof buffer) <= 0) {
        input->setEnabled(false);
        QApplication::quit();
      }
    });
    return QApplication::exec();
  };
  return MixDemoMain(argc, argv, hooks);
}
