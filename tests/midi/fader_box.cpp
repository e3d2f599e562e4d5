/*
 * Plays a MIDI controller over JACK through RtMidi. Outgoing bytes leave directly through FOut;
 * incoming messages arrive in a callback on a thread of the MIDI library's, which sorts them into
 * two buffers. The test empties these with Take and TakeSysex, so FLock guards both.
 */
#include "tests/midi/fader_box.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>

namespace velquor::test {

namespace {

std::string UniqueClient() {
  // The process id separates parallel test programs, the counter the boxes within one.
  static std::atomic<int> count{0};
  return "velquor-fader-box-" + std::to_string(getpid()) + "-" + std::to_string(++count);
}

constexpr std::size_t kMessageSize = 3;

}  // namespace

std::string JackServer() {
  const char* name = std::getenv("JACK_DEFAULT_SERVER");
  return name ? name : "";
}

FaderBox::FaderBox() : FaderBox(UniqueClient()) {}

FaderBox::FaderBox(const std::string& Client) : FClient(Client), FIn(RtMidi::UNIX_JACK, FClient) {
  FFaders = FClient + ":faders";
  FMotors = FClient + ":motors";
  // RtMidi drops system exclusive messages unless told otherwise; timing and active sensing stay
  // filtered out, keeping them from Take's bytes.
  FIn.ignoreTypes(false, true, true);
  FIn.setCallback(&FaderBox::Receive, this);
  FIn.openVirtualPort("motors");
  OpenFaders();
}

void FaderBox::OpenFaders() {
  // A client separate from FIn's, so closing the faders leaves the motors port open.
  FOut = std::make_unique<RtMidiOut>(RtMidi::UNIX_JACK, FClient + "-out");
  FFaders = FClient + "-out:faders";
  FOut->openVirtualPort("faders");
}

// FOut is null afterwards: call OpenFaders before sending again.
void FaderBox::CloseFaders() { FOut.reset(); }

void FaderBox::Send(const std::string& Bytes) {
  // An incomplete tail is not sent: 7 bytes make two messages.
  for (std::size_t at = 0; at + kMessageSize <= Bytes.size(); at += kMessageSize)
    FOut->sendMessage(reinterpret_cast<const unsigned char*>(Bytes.data() + at), kMessageSize);
}

void FaderBox::SendSysex(const std::string& Bytes) {
  FOut->sendMessage(reinterpret_cast<const unsigned char*>(Bytes.data()), Bytes.size());
}

std::vector<std::string> FaderBox::TakeSysex() {
  std::lock_guard<std::mutex> lock(FLock);
  std::vector<std::string> taken;
  taken.swap(FSysex);
  return taken;
}

std::string FaderBox::Take() {
  std::lock_guard<std::mutex> lock(FLock);
  std::string taken;
  taken.swap(FReceived);
  return taken;
}

void FaderBox::Receive(double, std::vector<unsigned char>* Message, void* UserData) {
  auto* box = static_cast<FaderBox*>(UserData);
  std::lock_guard<std::mutex> lock(box->FLock);
  if (!Message->empty() && Message->front() == 0xF0)
    box->FSysex.emplace_back(Message->begin(), Message->end());
  else
    box->FReceived.append(Message->begin(), Message->end());
}

}  // namespace velquor::test
