// The table of functions that the MIDI ports module (velquor_midi_ports, the
// only part of the mixer that needs RtMidi and JACK) hands the mixer. The
// mixer loads the module when MIDI is first asked for, so that a mixer
// without MIDI never loads RtMidi, JACK or the ALSA library. Plain functions
// and opaque handles, no classes: nothing of the module's types crosses the
// boundary but the standard library's. Module and mixer come from one build;
// Version tells a module of another build, which the mixer refuses.
//
// Every function reports failure by its result (false, or a null handle)
// with the reason in words; none throws.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "midi/midi_port.h"

#if defined(_WIN32)
#define VELQUOR_MIDI_MODULE_EXPORT __declspec(dllexport)
#else
#define VELQUOR_MIDI_MODULE_EXPORT __attribute__((visibility("default")))
#endif

// Raised whenever the table or the meaning of a function changes.
constexpr unsigned kMidiModuleVersion = 2;

// The function the mixer looks up in the module.
constexpr const char* kMidiModuleEntry = "VelquorMidiModule";
// The module's file name without its suffix (.so, .dll).
constexpr const char* kMidiModuleName = "velquor_midi_ports";

struct TMidiModule {
  unsigned Version;
  // Whether the module's RtMidi has Api.
  bool (*Compiled)(TMidiApi Api);
  // The ports that Api offers now (Error set when it cannot be asked).
  TMidiPortNames (*List)(TMidiApi Api);

  // An input on the first port of Api whose name contains Fragment; Deliver
  // is called on RtMidi's thread with Context, once per message. Null, with
  // Error, when the API or the port cannot be had. PortName := the port's name.
  void* (*OpenIn)(TMidiApi Api, const std::string& Fragment,
                  void (*Deliver)(void* Context, const unsigned char* Data, std::size_t Size), void* Context,
                  std::string& PortName, std::string& Error);
  // Whether the port Name is still offered to In's API.
  bool (*InListed)(void* In, const std::string& Name);
  void (*CloseIn)(void* In);

  void* (*OpenOut)(TMidiApi Api, const std::string& Fragment, std::string& PortName, std::string& Error);
  bool (*OutListed)(void* Out, const std::string& Name);
  // Sends the messages in Bytes (whole 3-byte channel messages and system
  // exclusive messages F0 .. F7); false when the API refused them.
  bool (*Send)(void* Out, const std::string& Bytes);
  void (*CloseOut)(void* Out);

  // A client of the running JACK server (never starting one) whose end calls
  // Gone(Context) on JACK's thread. Null when no server runs or the module
  // has no JACK.
  void* (*StartJackWatch)(void (*Gone)(void* Context), void* Context);
  void (*StopJackWatch)(void* Watch);
};

extern "C" {
// The module's table, for the mixer of the same build.
VELQUOR_MIDI_MODULE_EXPORT const TMidiModule* VelquorMidiModule();
}
