// Keeps the MIDI set-up between runs, the one thing the mixer keeps: QSettings
// under the organisation "Velquor", application "Velquor Mixer Demo", group
// "midi". Reading is forgiving: a missing or damaged file, an unknown API or
// mode, or a damaged entry means no MIDI (or that entry left out), never an
// error. Needs a QCoreApplication for the settings' location.
#pragma once

#include "midi/midi_setup.h"

// The set-up kept, or an inactive one (no ports) when none is usable; the
// learned controls kept are read either way.
TMidiSetup ReadMidiSettings();
// Keeps Setup; false when the settings could not be written.
bool WriteMidiSettings(const TMidiSetup& Setup);
// Keeps Learned in place of the learned controls kept, and nothing else: the
// API, the ports and the mode kept stay as they are (those of this run may be
// the command line's, for this run only). False when the settings could not
// be written.
bool WriteLearnedMidiControls(const TLearnedControls& Learned);
