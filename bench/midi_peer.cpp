// The other programs of the MIDI latency figure, each a process of its own
// on the JACK server of JACK_DEFAULT_SERVER, as a fader box and a second
// listener are beside the mixer:
//   velquor_bench_midi_peer send          an RtMidi fader box; prints
//       "port NAME" (its output port) and "motors NAME" (its input port,
//       for the mixer's feedback, as a real box's motors and lights take
//       it; what arrives there is kept and never read), then for each line
//       "HEX HEX HEX" on standard input sends that message and prints
//       "sent NS", the steady clock just before the send (CLOCK_MONOTONIC,
//       which every process shares); a line that begins with "-" is sent without the reply.
//   velquor_bench_midi_peer receive NAME  an RtMidi input on the port whose
//       name contains NAME; prints "ready", then "got NS" for each message.
// Ends at the end of its standard input. Linux only.
#include <RtMidi.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "tests/midi/fader_box.h"

namespace {

long long NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void Got(double, std::vector<unsigned char>*, void*) {
  // One write of a whole line, from RtMidi's thread.
  char line[64];
  const int length = std::snprintf(line, sizeof line, "got %lld\n", NowNs());
  if (write(STDOUT_FILENO, line, static_cast<std::size_t>(length)) < 0) return;
}

int Send() {
  velquor::test::FaderBox box;
  std::printf("port %s\nmotors %s\n", box.FadersPort().c_str(), box.MotorsPort().c_str());
  std::fflush(stdout);
  std::string line;
  while (std::getline(std::cin, line)) {
    const bool quiet = !line.empty() && line[0] == '-';
    std::istringstream hex(quiet ? line.substr(1) : line);
    std::string message;
    unsigned value = 0;
    while (hex >> std::hex >> value) message.push_back(static_cast<char>(value));
    const long long at = NowNs();
    box.Send(message);
    if (quiet) continue;
    std::printf("sent %lld\n", at);
    std::fflush(stdout);
  }
  return 0;
}

int Receive(const std::string& Fragment) {
  RtMidiIn in(RtMidi::UNIX_JACK, "velquor-bench-listener-" + std::to_string(getpid()));
  for (unsigned int port = 0; port < in.getPortCount(); ++port) {
    if (in.getPortName(port).find(Fragment) == std::string::npos) continue;
    in.setCallback(&Got, nullptr);
    in.openPort(port, "in");
    std::printf("ready\n");
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    return 0;
  }
  std::fprintf(stderr, "velquor_bench_midi_peer: no port contains \"%s\"\n", Fragment.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "send" && argc == 2) return Send();
  if (mode == "receive" && argc == 3) return Receive(argv[2]);
  std::fprintf(stderr, "usage: %s send | receive PORT-NAME\n", argv[0]);
  return 2;
}
