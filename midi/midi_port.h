// The MIDI ports of the system, through RtMidi with its API always chosen
// explicitly: the ALSA sequencer or JACK on Linux, the multimedia ports on
// Windows (RtMidi's default API throws when the ALSA sequencer is missing and
// never tries JACK). Every RtMidi error, thrown or reported, becomes a false
// result with the reason in words; nothing here throws. A port is named by a
// fragment: the first port whose name contains it. An input delivers each
// message on RtMidi's own thread (the caller hands it on); an output sends
// on the caller's thread. RtMidi lives in a module of its own, loaded when
// one of these is first asked for (midi_module_loader.h); in a build without
// RtMidi, or with its module missing, there are no APIs and every open fails
// saying why.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

enum class TMidiApi { Alsa, Jack, Windows };

// "alsa", "jack", "windows", and back.
const char* MidiApiName(TMidiApi Api);
std::optional<TMidiApi> MidiApiOfName(const std::string& Name);
// For a person: "ALSA sequencer", "JACK", "Windows MIDI".
const char* MidiApiTitle(TMidiApi Api);
// The APIs of this build (Linux: ALSA, JACK; Windows: Windows), the first the default.
// Loads the MIDI ports module; none when MIDI is not available.
std::vector<TMidiApi> MidiApis();
// Why MIDI is not available (no RtMidi in the build, its module missing or
// unusable), in words; empty when it is.
std::string MidiUnavailableReason();

struct TMidiPortNames {
  std::vector<std::string> Inputs;
  std::vector<std::string> Outputs;
  std::string Error;  // why the API could not be asked (no ALSA sequencer, no JACK server)
};
// The ports that Api offers now. Error set and the lists empty when the API
// cannot be reached.
TMidiPortNames ListMidiPorts(TMidiApi Api);
// The index of the first of Names that contains Fragment.
inline std::optional<std::size_t> FindMidiPort(const std::vector<std::string>& Names, const std::string& Fragment) {
  for (std::size_t index = 0; index < Names.size(); ++index)
    if (Names[index].find(Fragment) != std::string::npos) return index;
  return std::nullopt;
}

// The client name that the mixer's ports carry in the API's graph.
constexpr const char* kMidiClientName = "Velquor Mixer Demo";

class TMidiInPort {
public:
  // Called on RtMidi's thread, once per message.
  using TReceive = std::function<void(const unsigned char* Data, std::size_t Size)>;
  TMidiInPort();
  ~TMidiInPort();
  TMidiInPort(const TMidiInPort&) = delete;
  TMidiInPort& operator=(const TMidiInPort&) = delete;
  // Connects to the first input port of Api whose name contains Fragment.
  // False with Error, closed, when the API cannot be reached or no port
  // matches. Receive must stay callable until Close or destruction.
  bool Open(TMidiApi Api, const std::string& Fragment, TReceive Receive, std::string& Error);
  void Close();
  bool IsOpen() const;
  // The full name of the port connected to.
  const std::string& PortName() const { return FPortName; }
  // Whether that port is still offered by the API (false when closed).
  bool StillThere();

private:
  static void Deliver(void* Context, const unsigned char* Data, std::size_t Size);
  void* FPort = nullptr;  // the module's handle
  TReceive FReceive;
  std::string FPortName;
};

class TMidiOutPort {
public:
  TMidiOutPort();
  ~TMidiOutPort();
  TMidiOutPort(const TMidiOutPort&) = delete;
  TMidiOutPort& operator=(const TMidiOutPort&) = delete;
  bool Open(TMidiApi Api, const std::string& Fragment, std::string& Error);
  void Close();
  bool IsOpen() const;
  const std::string& PortName() const { return FPortName; }
  bool StillThere();
  // Sends the messages in Bytes (whole 3-byte channel messages, system
  // exclusive messages F0 .. F7). False when closed or the API refused them.
  bool Send(const std::string& Bytes);

private:
  void* FPort = nullptr;  // the module's handle
  std::string FPortName;
};

// What --midi-list prints: for each API of the build its input and output
// ports, one a line, or why the API could not be asked; a line saying so
// when the build has no MIDI.
std::string MidiPortListing();
