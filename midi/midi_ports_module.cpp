// The MIDI ports module: RtMidi with its API always chosen explicitly, and
// the small JACK client that tells when the JACK server ends. Built as a
// module of its own (velquor_midi_ports) that the mixer loads when MIDI is
// first asked for, so that only a mixer that uses MIDI loads RtMidi, JACK and
// the ALSA library. Every RtMidi error, thrown or reported, becomes a false
// result or a null handle with the reason in words; nothing leaves it thrown.
#include <RtMidi.h>

#include <algorithm>
#include <memory>

#include "midi/midi_module.h"

#if VELQUOR_HAVE_JACK
#include <jack/jack.h>
#endif

namespace {

constexpr std::size_t kMessageSize = 3;
constexpr char kSysexStart = static_cast<char>(0xF0);
constexpr char kSysexEnd = static_cast<char>(0xF7);

// The size of the message at At of Bytes: a system exclusive message up to
// its end byte, a channel message three bytes; 0 for one cut short.
std::size_t MessageSize(const std::string& Bytes, std::size_t At) {
  if (Bytes[At] != kSysexStart) return At + kMessageSize <= Bytes.size() ? kMessageSize : 0;
  const std::size_t end = Bytes.find(kSysexEnd, At);
  return end == std::string::npos ? 0 : end - At + 1;
}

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

// RtMidi's words for an API that cannot be reached, in a user's: it names
// its own functions ("MidiInAlsa::initialize: error creating ALSA sequencer
// client object..").
std::string PlainReason(TMidiApi Api, const std::string& Text) {
  if (Api == TMidiApi::Jack && Text.find("JACK server") != std::string::npos)
    return "no JACK server is running (start one, for example with qjackctl, or choose the ALSA sequencer)";
  if (Api == TMidiApi::Alsa && Text.find("ALSA sequencer") != std::string::npos)
    return "the ALSA sequencer is not available on this system (no /dev/snd/seq: the kernel's snd-seq module "
           "is not loaded, or the machine has no sound devices)";
  return Text;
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
  return std::find(apis.begin(), apis.end(), RtApi(Api)) != apis.end();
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

// A port: its RtMidi object and where RtMidi's reports go while it lives.
template <typename TMidi>
struct TPort {
  std::unique_ptr<TMidi> Midi;
  std::string Error;
  void (*Deliver)(void*, const unsigned char*, std::size_t) = nullptr;
  void* Context = nullptr;
};

using TIn = TPort<RtMidiIn>;
using TOut = TPort<RtMidiOut>;

// Port made ready by Prepare, on the first port of Api whose name contains
// Fragment; PortName := its name. False, with Error, when the API or the
// port cannot be had.
template <typename TMidi, typename TPrepare>
bool OpenRtMidi(TPort<TMidi>& Port, TMidiApi Api, const std::string& Fragment, const char* Direction,
                std::string& PortName, std::string& Error, TPrepare Prepare) {
  try {
    Port.Midi = std::make_unique<TMidi>(RtApi(Api), kMidiClientName);
    Port.Midi->setErrorCallback(&KeepError, &Port.Error);
    Prepare(*Port.Midi);
    if (OpenNamed(*Port.Midi, Fragment, PortName, Port.Error, Direction)) return true;
    Error = PlainReason(Api, Port.Error);
  } catch (const RtMidiError& error) {
    Error = PlainReason(Api, error.getMessage());
  }
  Port.Midi.reset();
  return false;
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

TMidiPortNames List(TMidiApi Api) {
  TMidiPortNames ports;
  try {
    RtMidiIn in(RtApi(Api), kMidiClientName);
    in.setErrorCallback(&KeepError, &ports.Error);
    ports.Inputs = Names(in);
    // An API that the input side could not reach has no outputs either.
    if (ports.Inputs.empty() && !ports.Error.empty()) {
      ports.Error = PlainReason(Api, ports.Error);
      return ports;
    }
    RtMidiOut out(RtApi(Api), kMidiClientName);
    out.setErrorCallback(&KeepError, &ports.Error);
    ports.Outputs = Names(out);
  } catch (const RtMidiError& error) {
    ports = TMidiPortNames{};
    ports.Error = error.getMessage();
  }
  ports.Error = PlainReason(Api, ports.Error);
  return ports;
}

void DeliverIn(double, std::vector<unsigned char>* Message, void* UserData) {
  auto* port = static_cast<TIn*>(UserData);
  if (Message && !Message->empty()) port->Deliver(port->Context, Message->data(), Message->size());
}

void* OpenIn(TMidiApi Api, const std::string& Fragment, void (*Deliver)(void*, const unsigned char*, std::size_t),
             void* Context, std::string& PortName, std::string& Error) {
  auto port = std::make_unique<TIn>();
  port->Deliver = Deliver;
  port->Context = Context;
  TIn* raw = port.get();
  if (!OpenRtMidi(*port, Api, Fragment, "input", PortName, Error, [raw](RtMidiIn& Midi) {
        Midi.setCallback(&DeliverIn, raw);
        // A Mackie Control surface's handshake is system exclusive; timing and
        // active sensing mean nothing to the mixer.
        Midi.ignoreTypes(false, true, true);
      }))
    return nullptr;
  return port.release();
}

bool InListed(void* In, const std::string& Name) { return Listed(*static_cast<TIn*>(In)->Midi, Name); }

void CloseIn(void* In) {
  std::unique_ptr<TIn> port(static_cast<TIn*>(In));
  CloseRtMidi(*port->Midi);
}

void* OpenOut(TMidiApi Api, const std::string& Fragment, std::string& PortName, std::string& Error) {
  auto port = std::make_unique<TOut>();
  if (!OpenRtMidi(*port, Api, Fragment, "output", PortName, Error, [](RtMidiOut&) {})) return nullptr;
  return port.release();
}

bool OutListed(void* Out, const std::string& Name) { return Listed(*static_cast<TOut*>(Out)->Midi, Name); }

bool Send(void* Out, const std::string& Bytes) {
  auto* port = static_cast<TOut*>(Out);
  port->Error.clear();
  try {
    for (std::size_t at = 0, size = 0; at < Bytes.size() && (size = MessageSize(Bytes, at)) != 0; at += size)
      port->Midi->sendMessage(reinterpret_cast<const unsigned char*>(Bytes.data() + at), size);
  } catch (const RtMidiError&) {
    return false;
  }
  return port->Error.empty();
}

void CloseOut(void* Out) {
  std::unique_ptr<TOut> port(static_cast<TOut*>(Out));
  CloseRtMidi(*port->Midi);
}

#if VELQUOR_HAVE_JACK
struct TWatch {
  jack_client_t* Client = nullptr;
  void (*Gone)(void*) = nullptr;
  void* Context = nullptr;
  static void Shutdown(void* Arg) {
    auto* watch = static_cast<TWatch*>(Arg);
    watch->Gone(watch->Context);
  }
};

void* StartJackWatch(void (*Gone)(void*), void* Context) {
  auto watch = std::make_unique<TWatch>();
  watch->Gone = Gone;
  watch->Context = Context;
  jack_status_t status{};
  watch->Client = jack_client_open("Velquor Mixer Demo watch", JackNoStartServer, &status);
  if (!watch->Client) return nullptr;
  jack_on_shutdown(watch->Client, &TWatch::Shutdown, watch.get());
  if (jack_activate(watch->Client) != 0) {
    jack_client_close(watch->Client);
    return nullptr;
  }
  return watch.release();
}

void StopJackWatch(void* Watch) {
  std::unique_ptr<TWatch> watch(static_cast<TWatch*>(Watch));
  jack_client_close(watch->Client);
}
#else
void* StartJackWatch(void (*)(void*), void*) { return nullptr; }
void StopJackWatch(void*) {}
#endif

constexpr TMidiModule kModule{kMidiModuleVersion, &Compiled, &List,   &OpenIn,         &InListed,     &CloseIn,
                              &OpenOut,           &OutListed, &Send, &CloseOut, &StartJackWatch, &StopJackWatch};

}  // namespace

const TMidiModule* VelquorMidiModule() { return &kModule; }
