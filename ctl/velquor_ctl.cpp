// velquor_ctl: the Velquor processor's commands from a shell or a test
// script, sent with the mixer's own link, gain law and program image. See
// ctl_main.h; main only guards the standard descriptors, sets up Qt's core
// (the serial port's poll timer needs an event dispatcher, though
// velquor_ctl never polls), turns Ctrl+C, SIGTERM and SIGHUP into a stop that closes
// the port properly, passes the arguments on (in any script, unicode_names.h), and
// tells when the output could not be written.
#include <QCoreApplication>
#include <iostream>
#include <string>
#include <vector>

#include "ctl/ctl_main.h"
#include "ctl/exit_codes.h"
#include "ctl/standard_streams.h"
#include "platform/running_mark.h"
#include "platform/stop_signals.h"
#include "platform/unicode_names.h"

int main(int argc, char** argv) {
  GuardStandardDescriptors();
  platform::HoldRunningMark();
  std::vector<std::string> Arguments = platform::ProgramArguments(argc, argv);
  Arguments.erase(Arguments.begin());
  QCoreApplication App(argc, argv);
  platform::CatchStopSignals();
  TStandardInputBuffer InputBuffer;
  std::istream Input(&InputBuffer);
  int Status = RunVelquorCtl(Arguments, Input, std::cout, std::cerr);
  if (std::string Error; !FlushStandardOutput(std::cout, Error)) {
    std::cerr << "velquor_ctl: " << Error << '\n';
    if (Status == kCtlExitSent) Status = kCtlExitWriteFailed;
  }
  return Status;
}
