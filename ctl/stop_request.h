// A stop asked of velquor_ctl from outside: Ctrl+C (SIGINT) or SIGTERM, from
// a user or a test rig ending a long script. The signal only records the
// request; the runner ends between two commands or within a wait, so the
// port is closed the regular way and the device gets back its settings.
// Relies on nothing but the C++ signal call, on every system.
#pragma once

// From here on, SIGINT and SIGTERM ask for a stop instead of ending the
// program at once.
void CatchStopSignals();

// The signal that asked for a stop; 0 while none has.
int StopSignal();
