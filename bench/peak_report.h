// The end of a peak-memory program: let the shown window settle in the
// message loop (layout, first paint), then print the process's peak resident
// size, VmHWM, as "peak_rss_kb <n>" on standard output. Linux only.
#pragma once

namespace velquor::bench {

// Runs the message loop for a moment, prints the peak; returns 0.
int SettleAndPrintPeak();

}  // namespace velquor::bench
