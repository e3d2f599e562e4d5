// velquor_ctl from its arguments to its exit status: options, the commands
// of the command line or the script, the check of every command before the
// port is opened, then the run (or the hex print). The program's main and
// the tests call this one function.
#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <vector>

// Arguments without the program name; In is read for --script -. Returns
// one of the statuses in ctl/exit_codes.h. Every error goes to Err, one
// line each, starting "velquor_ctl: ".
int RunVelquorCtl(const std::vector<std::string>& Arguments, std::istream& In, std::ostream& Out,
                  std::ostream& Err);
