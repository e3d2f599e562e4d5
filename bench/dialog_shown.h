// For the start-up benchmarks: the moment the first dialog of a process has
// been painted, the process's CPU time since it started (the dynamic loader
// and Qt's set-up included, user and system time of all its threads) is
// printed as "dialog_cpu_us <microseconds>" (then its user and system parts
// as "dialog_user_us" and "dialog_sys_us"), and the process ends at once,
// without tearing anything down. Works on any platform plugin that paints
// (offscreen included). Call it once the application object exists.
#pragma once

namespace velquor::bench {

void ReportWhenDialogShown();

}  // namespace velquor::bench
