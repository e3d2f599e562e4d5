// velquor_ctl's exit statuses, which scripts and test rigs branch on.
#pragma once

constexpr int kCtlExitSent = 0;         // every command sent (or printed, or help shown)
constexpr int kCtlExitBadCommand = 2;   // the command line or script is wrong; nothing sent
constexpr int kCtlExitPortFailed = 3;   // the port could not be opened; nothing sent
constexpr int kCtlExitWriteFailed = 4;  // a write failed; the commands before it were sent
// Stopped by a signal (SIGINT, SIGTERM): this plus the signal's number, as a
// shell reports a program that a signal ended; the port was closed first.
constexpr int kCtlExitStoppedBase = 128;
