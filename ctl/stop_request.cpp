/*
 * Stores the number of the latest SIGINT or SIGTERM in one flag, which StopSignal reads.
 */
#include "ctl/stop_request.h"

#include <csignal>

namespace {

volatile std::sig_atomic_t Requested = 0;

extern "C" void RecordStop(int Signal) { Requested = Signal; }

}  // namespace

void CatchStopSignals() {
  std::signal(SIGINT, RecordStop);
  std::signal(SIGTERM, RecordStop);
}

int StopSignal() { return Requested; }
