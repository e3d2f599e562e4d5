// Runs velquor_ctl's checked steps through the product's own link: a
// TFPGAVelquor on a TFPGACOMBase, either with the link's pieces taken to be
// printed as hex, or on the port, where the link tells whether a write
// failed. Nothing here knows a frame's bytes. Writes block as the port's
// writes do; `wait` sleeps.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>

#include "ctl/command_table.h"
#include "ctl/port_choice.h"

// The checked steps, made one at a time so that a long script is never
// held as steps: a step source hands each step in order to Visit, until
// Visit returns false.
using TStepVisitor = std::function<bool(const TCtlStep& Step)>;
using TStepSource = std::function<void(const TStepVisitor& Visit)>;

// One line a step on Out: the bytes it sends as hex (an empty line for a
// step that sends nothing). No port is opened and nothing waits.
void PrintStepsAsHex(const TStepSource& Steps, std::uint8_t Address, std::ostream& Out);

// Opens Port (a number of the port table or a device) exclusively at the
// link's 115200 8N1, sends the steps in order with their pauses, and closes it. kCtlExitSent when all went out;
// kCtlExitPortFailed, with the mixer's failed-open reason on Err, when the
// port did not open (nothing sent); kCtlExitWriteFailed, with the step and
// the mixer's lost-port reason on Err, at the first write that fails (the
// device went away, or took no byte for 2 s): the step's frame may have gone
// out in part, and nothing is sent after it.
// A stop signal (platform/stop_signals.h) ends the run after the current
// command or within a wait: kCtlExitStoppedBase + the signal, on Err the
// last command that went out ("after command 1 (mute on)").
int RunStepsOnPort(const TStepSource& Steps, std::uint8_t Address, const TPortChoice& Port, std::ostream& Err);
