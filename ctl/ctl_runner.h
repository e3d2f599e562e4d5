// Runs velquor_ctl's checked steps through the product's own link: a
// TFPGAVelquor on a TFPGACOMBase, with every piece that the link writes
// taken by the runner, either to print it as hex or to hand it to the serial
// port module's ComWrite and see whether it went out. Nothing here knows a
// frame's bytes. Writes block as the port's writes do; `wait` sleeps.
#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

#include "ctl/command_table.h"

// One line a step on Out: the bytes it sends as hex (an empty line for a
// step that sends nothing). No port is opened and nothing waits.
void PrintStepsAsHex(const std::vector<TCtlStep>& Steps, std::uint8_t Address, std::ostream& Out);

// Opens port PortNumber exclusively at the link's 115200 8N1, sends the steps
// in order with their pauses, and closes it. kCtlExitSent when all went out;
// kCtlExitPortFailed, with the mixer's failed-open reason on Err, when the
// port did not open (nothing sent); kCtlExitWriteFailed, with the step and
// the mixer's lost-port reason on Err, at the first write that fails (the
// device went away, or took no byte for 2 s); nothing is sent after it.
// A stop signal (stop_request.h) ends the run after the current command or
// within a wait: kCtlExitStoppedBase + the signal, the place on Err.
int RunStepsOnPort(const std::vector<TCtlStep>& Steps, std::uint8_t Address, int PortNumber, std::ostream& Err);
