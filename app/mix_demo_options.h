// The mixer's command line, read before anything starts: --help (which also
// explains what the ports COM1, COM2, ... are on this system) and --version are answered without
// a window or a display; Qt's own options (-platform, -style, -display, ...)
// are left for QApplication; --midi-list prints the MIDI ports and ends the
// run; --midi-in, --midi-out, --midi-api and --midi-map choose the MIDI
// set-up for this run; one scene file (FILE.vq) may follow, to be
// opened after the start-up; anything else is refused with exit status 2, so
// that a mistyped option never starts the mixer on a port.
#pragma once

#include <QString>
#include <optional>
#include <QStringList>
#include <string>

#include "midi/midi_setup.h"
#ifdef VELQUOR_HAVE_OSC
#include "osc/osc_setup.h"
#endif

struct TMixDemoCommandLine {
  bool Run = true;   // false: the program ends here with Exit
  int Exit = 0;      // 0 after --help or --version, 2 for a usage error
  std::string Out;   // for standard output (the help text, the version)
  std::string Err;   // for standard error (what was wrong, and where to look)
  QString ScenePath; // the scene to open after the start-up; empty for none
  // The MIDI set-up of the command line, when any --midi- option chose one.
  std::optional<TMidiSetup> Midi;
#ifdef VELQUOR_HAVE_OSC
  // The OSC set-up of the command line, when --osc chose one.
  std::optional<TOscSetup> Osc;
#endif
#ifdef VELQUOR_HAVE_REMOTE
  // --remote or --remote-listen: serve the web page, on RemoteListen (as
  // given, checked; empty for loopback).
  bool Remote = false;
  QString RemoteListen;
#endif
};

// Reads Arguments (the program's name first, as argv has it). Run is true
// when the mixer should start; then Out and Err are empty.
TMixDemoCommandLine ReadMixDemoCommandLine(const QStringList& Arguments);

// The same for main's argc and argv, printing Out and Err (on Windows in the
// console that the mixer was started from, parent_console.h). Returns false
// with Answer.Exit set when the program ends here; true with Answer the
// scene to open and the command line's MIDI and OSC set-ups.
bool AcceptMixDemoCommandLine(int argc, char** argv, TMixDemoCommandLine& Answer);
