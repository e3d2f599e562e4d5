// A fader box for the tests: an RtMidi client of its own on the run's JACK
// server with an output port that the mixer reads ("faders") and an input
// port that the mixer's feedback reaches ("motors"); what reaches it is kept
// apart: channel messages as bytes, system exclusive messages one by one. Its client name carries
// the process id and a counter, so that parallel tests never share one.
#pragma once

#include <RtMidi.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace velquor::test {

class FaderBox {
public:
  FaderBox();
  // A box whose client names are those of Other (for a box that comes back).
  explicit FaderBox(const std::string& Client);
  const std::string& Client() const { return FClient; }
  // The port names as the mixer finds them ("client:faders").
  const std::string& FadersPort() const { return FFaders; }
  const std::string& MotorsPort() const { return FMotors; }
  // Channel messages (3 bytes each), or one system exclusive message.
  void Send(const std::string& Bytes);
  void SendSysex(const std::string& Bytes);
  // Every byte of channel messages that reached the box since the last call.
  std::string Take();
  // The system exclusive messages that reached the box since the last call.
  std::vector<std::string> TakeSysex();
  // The faders port goes away, and comes back under the same name.
  void CloseFaders();
  void OpenFaders();

private:
  static void Receive(double, std::vector<unsigned char>* Message, void* UserData);

  std::string FClient;
  std::string FFaders;
  std::string FMotors;
  std::unique_ptr<RtMidiOut> FOut;
  RtMidiIn FIn;
  std::mutex FLock;
  std::string FReceived;
  std::vector<std::string> FSysex;
};

// The JACK server of the run (JACK_DEFAULT_SERVER), empty when the test runs
// outside its ctest fixture.
std::string JackServer();

}  // namespace velquor::test
