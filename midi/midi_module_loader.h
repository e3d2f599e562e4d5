// Finds and loads the MIDI ports module (midi_module.h) the first time MIDI
// is asked for, with QLibrary: beside the program (Windows, the build tree)
// or in the package's library folder (Linux, installed). A module that is
// missing, damaged or of another build means that MIDI is not available:
// every question is answered with that reason (which the mixer tells where
// MIDI was asked for), never a crash; it is looked for once. The module stays loaded until the program ends.
#pragma once

#include <QString>
#include <QStringList>
#include <string>

#include "midi/midi_module.h"

struct TMidiModuleLoad {
  const TMidiModule* Module = nullptr;  // null when it could not be loaded
  std::string Error;                    // why, in words
};

// The program's module, loaded on the first call (from any thread; later
// calls wait for the first). Module null with Error when MIDI is not available.
const TMidiModuleLoad& MidiModule();

// Loads the module from the first of Folders that holds it (the program's
// search, for tests). Module null with Error when none does or it is unusable.
TMidiModuleLoad LoadMidiModule(const QStringList& Folders);
