/*
 * Gives the mixer its MIDI ports by passing each request to the function table of a separately
 * loaded module. Module is the gate: it yields the table or the reason there is none, and the
 * listing and opening functions go through it first. The two port classes each own one opaque
 * handle, which is non-null exactly while the port is open, so their other methods test the handle
 * and then use the table directly. Input arrives by way of the static Deliver, on the module's
 * thread.
 */
#include "midi/midi_port.h"

#include "midi/midi_module_loader.h"

namespace {

struct TApiName {
  TMidiApi Api;
  const char* Name;
  const char* Title;
};
// The order of the rows is the order in which MidiApis returns the APIs, so it also decides which
// one comes first as the default.
constexpr TApiName kApiNames[] = {{TMidiApi::Alsa, "alsa", "ALSA sequencer"},
                                  {TMidiApi::Jack, "jack", "JACK"},
                                  {TMidiApi::Windows, "windows", "Windows MIDI"}};

constexpr const char* kNoRtMidi = "this build of the mixer has no MIDI";

#if VELQUOR_HAVE_RTMIDI
// The loaded module, or null with Error := why MIDI is not available.
const TMidiModule* Module(std::string& Error) {
  const TMidiModuleLoad& load = MidiModule();
  if (!load.Module) Error = load.Error;
  return load.Module;
}
#else
const TMidiModule* Module(std::string& Error) {
  Error = kNoRtMidi;
  return nullptr;
}
#endif

}  // namespace

const char* MidiApiName(TMidiApi Api) {
  for (const auto& entry : kApiNames)
    if (entry.Api == Api) return entry.Name;
  return "";
}

const char* MidiApiTitle(TMidiApi Api) {
  for (const auto& entry : kApiNames)
    if (entry.Api == Api) return entry.Title;
  return "";
}

std::optional<TMidiApi> MidiApiOfName(const std::string& Name) {
  for (const auto& entry : kApiNames)
    if (Name == entry.Name) return entry.Api;
  return std::nullopt;
}

std::vector<TMidiApi> MidiApis() {
  std::vector<TMidiApi> apis;
  std::string error;
  if (const TMidiModule* module = Module(error))
    for (const auto& entry : kApiNames)
      if (module->Compiled(entry.Api)) apis.push_back(entry.Api);
  return apis;
}

std::string MidiUnavailableReason() {
  std::string error;
  // Only the reason matters here: Module leaves error empty when the table is there.
  Module(error);
  return error;
}

TMidiPortNames ListMidiPorts(TMidiApi Api) {
  TMidiPortNames ports;
  if (const TMidiModule* module = Module(ports.Error)) return module->List(Api);
  return ports;
}

TMidiInPort::TMidiInPort() = default;
TMidiInPort::~TMidiInPort() { Close(); }

void TMidiInPort::Deliver(void* Context, const unsigned char* Data, std::size_t Size) {
  // The module takes a plain function pointer, so the object travels as Context. That pointer is
  // this port's address, which must therefore stay the same while the port is open.
  static_cast<TMidiInPort*>(Context)->FReceive(Data, Size);
}

bool TMidiInPort::Open(TMidiApi Api, const std::string& Fragment, TReceive Receive, std::string& Error) {
  // Reopening releases the old handle first; it would be lost when FPort is overwritten. It also
  // means that a failed Open leaves the port closed, not on its former connection.
  Close();
  const TMidiModule* module = Module(Error);
  if (!module) return false;
  // Stored before OpenIn, because the first message may arrive on the other thread before OpenIn
  // has returned.
  FReceive = std::move(Receive);
  FPort = module->OpenIn(Api, Fragment, &TMidiInPort::Deliver, this, FPortName, Error);
  if (!FPort) FPortName.clear();
  return FPort != nullptr;
}

void TMidiInPort::Close() {
  // A port is open only with the module loaded.
  if (FPort) MidiModule().Module->CloseIn(FPort);
  // The callback is emptied only after CloseIn, since Deliver calls FReceive while the handle is
  // open. Closing twice is harmless: the null handle skips the module call.
  FPort = nullptr;
  FReceive = nullptr;
  FPortName.clear();
}

bool TMidiInPort::IsOpen() const { return FPort != nullptr; }

bool TMidiInPort::StillThere() { return FPort && MidiModule().Module->InListed(FPort, FPortName); }

TMidiOutPort::TMidiOutPort() = default;
TMidiOutPort::~TMidiOutPort() { Close(); }

bool TMidiOutPort::Open(TMidiApi Api, const std::string& Fragment, std::string& Error) {
  Close();
  const TMidiModule* module = Module(Error);
  if (!module) return false;
  FPort = module->OpenOut(Api, Fragment, FPortName, Error);
  if (!FPort) FPortName.clear();
  return FPort != nullptr;
}

void TMidiOutPort::Close() {
  if (FPort) MidiModule().Module->CloseOut(FPort);
  FPort = nullptr;
  FPortName.clear();
}

bool TMidiOutPort::IsOpen() const { return FPort != nullptr; }

bool TMidiOutPort::StillThere() { return FPort && MidiModule().Module->OutListed(FPort, FPortName); }

// A closed port gives false without touching the module, which need not have been loaded.
bool TMidiOutPort::Send(const std::string& Bytes) { return FPort && MidiModule().Module->Send(FPort, Bytes); }

std::string MidiPortListing() {
  const std::vector<TMidiApi> apis = MidiApis();
  if (apis.empty()) {
    const std::string reason = MidiUnavailableReason();
    return "MIDI: " + (reason.empty() ? std::string(kNoRtMidi) : reason) + "\n";
  }
  std::string text;
  for (TMidiApi api : apis) {
    const TMidiPortNames ports = ListMidiPorts(api);
    text += std::string(MidiApiName(api)) + ":\n";
    // An error counts as "not available" only when both lists are empty; ports that were listed
    // are printed even if an error came with them.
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
