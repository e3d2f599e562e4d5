/*
 * Holds the settings keys in a table indexed by the enum's value, so its order must match
 * TMixerControl; a renamed key orphans entries already kept.
 */
#include "midi/mixer_controls.h"

namespace {

constexpr const char* kKeys[kMixerControlCount] = {"ch1",         "ch2",         "ch3",         "ch4",
                                                   "sum",         "monitor",     "mute",        "reset",
                                                   "monitor-ch1", "monitor-ch2", "monitor-ch3", "monitor-ch4",
                                                   "monitor-mix"};

}  // namespace

std::string ControlKey(TMixerControl Control) { return kKeys[static_cast<int>(Control)]; }
