// velquor_ctl: the Velquor processor's commands from a shell or a test
// script, sent with the mixer's own link, gain law and program image. See
// ctl_main.h; main only sets up Qt's core (the serial port's poll timer
// needs an event dispatcher, though velquor_ctl never polls), turns Ctrl+C
// into a stop that closes the port properly, and passes the arguments on.
#include <QCoreApplication>
#include <iostream>
#include <string>
#include <vector>

#include "ctl/ctl_main.h"
#include "ctl/stop_request.h"

int main(int argc, char** argv) {
  const std::vector<std::string> Arguments(argv + 1, argv + argc);
  QCoreApplication App(argc, argv);
  CatchStopSignals();
  return RunVelquorCtl(Arguments, std::cin, std::cout, std::cerr);
}
