#include "midi/midi_port.h"

#include <algorithm>

#if VELQUOR_HAVE_RTMIDI
#include <RtMidi.h>
#endif

namespace {

struct TApiName {
  TMidiApi Api;
  const char* Name;
};
constexpr TApiName kApiNames[] = {{TMidiApi::Alsa, "alsa"}, {TMidiApi::Jack, "jack"}, {TMidiApi::Windows, "windows"}};

constexpr const char* kNoRtMidi = "this build of the mixer has no MIDI";
constexpr std::size_t kMessageSize = 3;

#if VELQUOR_HAVE_RTMIDI
RtMidi::Api RtApi(TMidiApi Api) {
  switch (Api) {
    case TMidiApi::Alsa:
      return RtMidi::LINUX_ALSA;
    case TMidiApi::Jack:
      return RtMidi::UNIX_JACK;
    case TMidiApi::Windows:
      return RtMidi::WINDOWS_MM;
  }
  return RtMidi::RTMIDI_DUMMY;
}

// Warnings and errors that RtMidi reports instead of throwing, kept for the
// caller (the last one is the reason).
void KeepError(RtMidiError::Type, const std::string& Text, void* UserData) {
  *static_cast<std::string*>(UserData) = Text;
}

std::vector<std::string> Names(RtMidi& Midi) {
  std::vector<std::string> names;
  const unsigned int count = Midi.getPortCount();
  for (unsigned int index = 0; index < count; ++index) names.push_back(Midi.getPortName(index));
  return names;
}

bool Compiled(TMidiApi Api) {
  std::vector<RtMidi::Api> apis;
  RtMidi::getCompiledApi(apis);
  for (RtMidi::Api api : apis)
    if (api == RtApi(Api)) return true;
  return false;
}

// RtMidi opens a port by its index in a listing of its own, so a port that
// goes away before it between our listing and RtMidi's (another program's
// client ending) would make it take a different port. The port named still
// at that index after the open tells that it took that one; otherwise it is
// tried again. Ports that come and go after it do not matter.
constexpr int kOpenAttempts = 5;

// Opens the first port of Midi whose name contains Fragment; PortName := its name.
bool OpenNamed(RtMidi& Midi, const std::string& Fragment, std::string& PortName, std::string& Error,
               const char* Direction) {
  for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
    const std::vector<std::string> names = Names(Midi);
    const std::optional<std::size_t> index = FindMidiPort(names, Fragment);
    if (!index) {
      Error = std::string("no MIDI ") + Direction + " port's name contains \"" + Fragment + "\"" +
              (Error.empty() ? "" : " (" + Error + ")");
      return false;
    }
    Error.clear();
    Midi.openPort(static_cast<unsigned int>(*index), Direction);
    if (!Midi.isPortOpen()) {
      if (Error.empty()) Error = "the MIDI port \"" + names[*index] + "\" could not be opened";
      return false;
    }
    const std::vector<std::string> after = Names(Midi);
    if (after.size() > *index && after[*index] == names[*index]) {
      PortName = names[*index];
      return true;
    }
    Midi.closePort();
  }
  Error = std::string("the MIDI ") + Direction + " ports kept changing while the port \"" + Fragment +
          "\" was opened";
  return false;
}

// A TMidi of Api, made ready by Prepare, on the first port whose name
// contains Fragment; PortName := its name. Nothing, with Error, when the API
// or the port cannot be had. KeptError is where RtMidi's reports go while it
// lives (it must outlive the object).
template <typename TMidi, typename TPrepare>
std::unique_ptr<TMidi> OpenRtMidi(TMidiApi Api, const std::string& Fragment, const char* Direction,
                                  std::string& PortName, std::string& KeptError, std::string& Error,
                                  TPrepare Prepare) {
  try {
    auto midi = std::make_unique<TMidi>(RtApi(Api), kMidiClientName);
    midi->setErrorCallback(&KeepError, &KeptError);
    Prepare(*midi);
    if (OpenNamed(*midi, Fragment, PortName, KeptError, Direction)) return midi;
    Error = KeptError;
  } catch (const RtMidiError& error) {
    Error = error.getMessage();
  }
  return nullptr;
}

void CloseRtMidi(RtMidi& Midi) {
  try {
    Midi.closePort();
  } catch (const RtMidiError&) {
  }
}

// Whether Midi's API still offers the port Name.
bool Listed(RtMidi& Midi, const std::string& Name) {
  try {
    const std::vector<std::string> names = Names(Midi);
    return std::find(names.begin(), names.end(), Name) != names.end();
  } catch (const RtMidiError&) {
    return false;
  }
}
#endif

}  // namespace

const char* MidiApiName(TMidiApi Api) {
  for (const auto& entry : kApiNames)
    if (entry.Api == Api) return entry.Name;
  return "";
}

std::optional<TMidiApi> MidiApiOfName(const std::string& Name) {
  for (const auto& entry : kApiNames)
    if (Name == entry.Name) return entry.Api;
  return std::nullopt;
}

std::vector<TMidiApi> MidiApis() {
  std::vector<TMidiApi> apis;
#if VELQUOR_HAVE_RTMIDI
  for (const auto& entry : kApiNames)
    if (Compiled(entry.Api)) apis.push_back(entry.Api);
#endif
  return apis;
}

std::optional<std::size_t> FindMidiPort(const std::vector<std::string>& Names, const std::string& Fragment) {
  for (std::size_t index = 0; index < Names.size(); ++index)
    if (Names[index].find(Fragment) != std::string::npos) return index;
  return std::nullopt;
}

#if VELQUOR_HAVE_RTMIDI

TMidiPortNames ListMidiPorts(TMidiApi Api) {
  TMidiPortNames ports;
  try {
    RtMidiIn in(RtApi(Api), kMidiClientName);
    in.setErrorCallback(&KeepError, &ports.Error);
    ports.Inputs = Names(in);
    // An API that the input side could not reach has no outputs either.
    if (ports.Inputs.empty() && !ports.Error.empty()) return ports;
    RtMidiOut out(RtApi(Api), kMidiClientName);
    out.setErrorCallback(&KeepError, &ports.Error);
    ports.Outputs = Names(out);
  } catch (const RtMidiError& error) {
    ports = TMidiPortNames{};
    ports.Error = error.getMessage();
  }
  return ports;
}

struct TMidiInPort::TState {
  std::unique_ptr<RtMidiIn> Midi;
  TReceive Receive;
  std::string Error;
  static void Deliver(double, std::vector<unsigned char>* Message, void* UserData) {
    auto* state = static_cast<TState*>(UserData);
    if (Message && !Message->empty()) state->Receive(Message->data(), Message->size());
  }
};

TMidiInPort::TMidiInPort() = default;
TMidiInPort::~TMidiInPort() { Close(); }

bool TMidiInPort::Open(TMidiApi Api, const std::string& Fragment, TReceive Receive, std::string& Error) {
  Close();
  auto state = std::make_unique<TState>();
  state->Receive = std::move(Receive);
  state->Midi = OpenRtMidi<RtMidiIn>(Api, Fragment, "input", FPortName, state->Error, Error, [&](RtMidiIn& Midi) {
    Midi.setCallback(&TState::Deliver, state.get());
    // Sysex, timing and active sensing mean nothing to the mixer.
    Midi.ignoreTypes(true, true, true);
  });
  if (!state->Midi) return false;
  FState = std::move(state);
  return true;
}

void TMidiInPort::Close() {
  if (FState) CloseRtMidi(*FState->Midi);
  FState.reset();
  FPortName.clear();
}

bool TMidiInPort::IsOpen() const { return FState != nullptr; }

bool TMidiInPort::StillThere() { return FState && Listed(*FState->Midi, FPortName); }

struct TMidiOutPort::TState {
  std::unique_ptr<RtMidiOut> Midi;
  std::string Error;
};

TMidiOutPort::TMidiOutPort() = default;
TMidiOutPort::~TMidiOutPort() { Close(); }

bool TMidiOutPort::Open(TMidiApi Api, const std::string& Fragment, std::string& Error) {
  Close();
  auto state = std::make_unique<TState>();
  state->Midi = OpenRtMidi<RtMidiOut>(Api, Fragment, "output", FPortName, state->Error, Error, [](RtMidiOut&) {});
  if (!state->Midi) return false;
  FState = std::move(state);
  return true;
}

void TMidiOutPort::Close() {
  if (FState) CloseRtMidi(*FState->Midi);
  FState.reset();
  FPortName.clear();
}

bool TMidiOutPort::IsOpen() const { return FState != nullptr; }

bool TMidiOutPort::StillThere() { return FState && Listed(*FState->Midi, FPortName); }

bool TMidiOutPort::Send(const std::string& Bytes) {
  if (!FState) return false;
  FState->Error.clear();
  try {
    for (std::size_t at = 0; at + kMessageSize <= Bytes.size(); at += kMessageSize)
      FState->Midi->sendMessage(reinterpret_cast<const unsigned char*>(Bytes.data() + at), kMessageSize);
  } catch (const RtMidiError&) {
    return false;
  }
  return FState->Error.empty();
}

#else  // no RtMidi in this build

TMidiPortNames ListMidiPorts(TMidiApi) { return TMidiPortNames{{}, {}, kNoRtMidi}; }

struct TMidiInPort::TState {};
TMidiInPort::TMidiInPort() = default;
TMidiInPort::~TMidiInPort() = default;
bool TMidiInPort::Open(TMidiApi, const std::string&, TReceive, std::string& Error) {
  Error = kNoRtMidi;
  return false;
}
void TMidiInPort::Close() {}
bool TMidiInPort::IsOpen() const { return false; }
bool TMidiInPort::StillThere() { return false; }

struct TMidiOutPort::TState {};
TMidiOutPort::TMidiOutPort() = default;
TMidiOutPort::~TMidiOutPort() = default;
bool TMidiOutPort::Open(TMidiApi, const std::string&, std::string& Error) {
  Error = kNoRtMidi;
  return false;
}
void TMidiOutPort::Close() {}
bool TMidiOutPort::IsOpen() const { return false; }
bool TMidiOutPort::StillThere() { return false; }
bool TMidiOutPort::Send(const std::string&) { return false; }

#endif

std::string MidiPortListing() {
  const std::vector<TMidiApi> apis = MidiApis();
  if (apis.empty()) return std::string("MIDI: ") + kNoRtMidi + "\n";
  std::string text;
  for (TMidiApi api : apis) {
    const TMidiPortNames ports = ListMidiPorts(api);
    text += std::string(MidiApiName(api)) + ":\n";
    if (!ports.Error.empty() && ports.Inputs.empty() && ports.Outputs.empty()) {
      text += "  not available: " + ports.Error + "\n";
      continue;
    }
    for (const std::string& name : ports.Inputs) text += "  input:  " + name + "\n";
    for (const std::string& name : ports.Outputs) text += "  output: " + name + "\n";
    if (ports.Inputs.empty() && ports.Outputs.empty()) text += "  no ports\n";
  }
  return text;
}
