/*
 * Looks up a control's settings key or window label, with its enum value as the index into two
 * parallel tables.
 */
#include "midi/mixer_controls.h"

namespace {

// Entries here and in kNames follow TMixerControl's order (MonitorMix is 12); a missing one still
// compiles but leaves a null pointer to build the string from.
constexpr const char* kKeys[kMixerControlCount] = {"ch1",         "ch2",         "ch3",         "ch4",
                                                   "sum",         "monitor",     "mute",        "reset",
                                                   "monitor-ch1", "monitor-ch2", "monitor-ch3", "monitor-ch4",
                                                   "monitor-mix"};

// As the window labels them.
constexpr const char* kNames[kMixerControlCount] = {
    "Ch. 1", "Ch. 2", "Ch. 3", "Ch. 4", "Summe", "Monitor", "Mute", "Reset",
    "Monitor source: channel 1", "Monitor source: channel 2", "Monitor source: channel 3", "Monitor source: channel 4",
    "Monitor source: the mix"};

}  // namespace

std::string ControlName(TMixerControl Control) { return kNames[static_cast<int>(Control)]; }

std::string ControlKey(TMixerControl Control) { return kKeys[static_cast<int>(Control)]; }
