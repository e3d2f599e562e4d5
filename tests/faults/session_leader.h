// Runs a check in a forked child that leads a session of its own and has no
// controlling terminal, with the default actions for SIGHUP, SIGPIPE, SIGTTOU
// and SIGALRM. So a serial device that became the controlling terminal (an
// open without O_NOCTTY) would hang the child up when the device goes, a
// write that raised SIGPIPE would end it, and a hang ends it by its alarm:
// each shows as a signal instead of passing unseen. The check runs only
// plain port functions (the child must not touch the parent's Qt objects).
#pragma once

#include <functional>
#include <string>

namespace velquor::faults {

struct TChildOutcome {
  bool Passed = false;  // the check ran to its end and reported nothing
  int Signal = 0;       // the signal that ended it otherwise
  std::string Failure;  // what the check reported; empty when it passed
};

// Check returns an empty string when it passed, else what went wrong.
// LimitSeconds bounds the child (its alarm) and the wait for it.
TChildOutcome RunInSessionLeader(const std::function<std::string()>& Check, unsigned LimitSeconds);

}  // namespace velquor::faults
