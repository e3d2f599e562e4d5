// A mixer process for the tests that need two of them: it starts through the
// program entry itself (MixDemoMain), with the user's answers given by
// TStartupAnswerer, and then takes orders on its standard input, one a line,
// answering each on its standard output:
//   (after start-up)  "listed <ports>", "message <text>", "open <0|1>", "ready"
//   round             moves the Ch. 1 slider one step down: one coefficient round
//   list              "listed <ports>" of a port dialog form created now
//   quit              ends the message loop; also at the end of the input
// The window's clock runs from far past the start-up guard once start-up is
// over, so an order never falls into the guard.
#include <QApplication>
#include <QSlider>
#include <cstdint>
#include <iostream>
#include <memory>
#include <string>

#include "app/mix_demo_main.h"
#include "serial/comselect.h"
#include "serial/simple232.h"
#include "tests/support/standard_input_orders.h"
#include "tests/support/startup_answerer.h"

namespace {

// Where the window's clock stands once start-up is over: past the 50 ms guard.
constexpr std::int64_t kAfterStartupMs = 1000;

void Obey(const std::string& Order, TfrmMain& Window) {
  if (Order == "round") {
    auto* slider = Window.findChild<QSlider*>("tbCh1");
    slider->setValue(slider->value() + 1);
    std::cout << "done" << std::endl;
  } else if (Order == "list") {
    TfrmComSelect form;
    std::cout << "listed " << velquor::test::PortItems(form) << std::endl;
  } else if (Order == "quit") {
    QApplication::quit();
  } else {
    std::cout << "unknown " << Order << std::endl;
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::int64_t clock = 0;
  std::unique_ptr<velquor::test::TStartupAnswerer> answerer;
  velquor::test::TStartupAnswers answers;
  std::unique_ptr<velquor::test::TStandardInputOrders> input;

  TMixDemoHooks hooks;
  hooks.TickSource = [&clock] { return clock; };
  hooks.BeforeStartup = [&] { answerer = std::make_unique<velquor::test::TStartupAnswerer>(); };
  hooks.AfterStartup = [&](TfrmMain&) {
    clock += kAfterStartupMs;
    answers = answerer->Answers();
    answerer.reset();
  };
  hooks.Run = [&](TfrmMain& frmMain) {
    std::cout << "listed " << answers.ListedPorts << "\n"
              << "message " << answers.Message << "\n"
              << "open " << (ComHandle != win32::kInvalidHandle ? 1 : 0) << "\n"
              << "ready" << std::endl;
    input = std::make_unique<velquor::test::TStandardInputOrders>(
        [&frmMain](const std::string& Order) { Obey(Order, frmMain); });
    const int code = QApplication::exec();
    input.reset();
    return code;
  };
  return MixDemoMain(argc, argv, hooks);
}
