// libFuzzer target for what the mixer does around liblo with a datagram from
// the network: the input is one datagram, read whole or refused whole; every
// message of one that is read keeps to the limits, each address it reaches
// is one its pattern matches, and each command stays within the mixer's
// ranges. The linear-time matcher is checked against a plain backtracking
// one on short patterns (where backtracking stays cheap), both on the input
// itself as a pattern and on each address read. Built by script/fuzz with
// clang over the OSC rules and liblo.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "osc/osc_addresses.h"
#include "osc/osc_command.h"
#include "osc/osc_packet.h"
#include "osc/osc_pattern.h"
#include "tests/support/fuzz_require.h"

namespace {

constexpr std::size_t kReferenceLengthMax = 12;

// OSC 1.0 matching by trying every way: the reference.
bool Reference(std::string_view P, std::string_view A);

bool InSet(std::string_view Set, char C) {
  if (C == '/') return false;
  bool negated = !Set.empty() && Set[0] == '!';
  bool found = false;
  for (std::size_t i = negated ? 1 : 0; i < Set.size(); ++i) {
    if (i + 2 < Set.size() && Set[i + 1] == '-') {
      found = found || (Set[i] <= C && C <= Set[i + 2]);
      i += 2;
    } else {
      found = found || Set[i] == C;
    }
  }
  return found != negated;
}

bool Reference(std::string_view P, std::string_view A) {
  if (P.empty()) return A.empty();
  switch (P[0]) {
    case '*':
      for (std::size_t n = 0; n <= A.size(); ++n) {
        if (Reference(P.substr(1), A.substr(n))) return true;
        if (n < A.size() && A[n] == '/') break;
      }
      return false;
    case '?': return !A.empty() && A[0] != '/' && Reference(P.substr(1), A.substr(1));
    case '[': {
      const std::size_t close = P.find(']', 1);
      if (close == std::string_view::npos) return false;
      return !A.empty() && InSet(P.substr(1, close - 1), A[0]) && Reference(P.substr(close + 1), A.substr(1));
    }
    case '{': {
      const std::size_t close = P.find('}', 1);
      if (close == std::string_view::npos) return false;
      const std::string_view choices = P.substr(1, close - 1);
      for (std::size_t start = 0; start <= choices.size();) {
        std::size_t end = choices.find(',', start);
        if (end == std::string_view::npos) end = choices.size();
        const std::string_view choice = choices.substr(start, end - start);
        if (A.substr(0, choice.size()) == choice && Reference(P.substr(close + 1), A.substr(choice.size())))
          return true;
        start = end + 1;
      }
      return false;
    }
    default: return !A.empty() && A[0] == P[0] && Reference(P.substr(1), A.substr(1));
  }
}

void CheckPattern(std::string_view Pattern) {
  if (Pattern.size() > kReferenceLengthMax) return;
  for (const TOscAddress& address : OscAddresses())
    VELQUOR_FUZZ_REQUIRE(OscPatternMatches(Pattern, address.Path) == Reference(Pattern, address.Path));
}

void CheckCommand(const TOscCommand& Command) {
  VELQUOR_FUZZ_REQUIRE(Command.Position >= kSliderPositionMin && Command.Position <= kSliderPositionMax);
  VELQUOR_FUZZ_REQUIRE(Command.Source >= kMonitorSourceNone && Command.Source <= kMonitorSourceMix);
  VELQUOR_FUZZ_REQUIRE(!Command.ReplyPort || *Command.ReplyPort != 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  const std::string_view input(reinterpret_cast<const char*>(Data), Size);
  CheckPattern(input);
  const TOscPacket packet = ReadOscPacket(input);
  VELQUOR_FUZZ_REQUIRE(packet.Fault == TOscFault::None || packet.Messages.empty());
  VELQUOR_FUZZ_REQUIRE(Size <= kOscMaxDatagram || packet.Fault == TOscFault::Oversized);
  for (const TOscMessage& message : packet.Messages) {
    VELQUOR_FUZZ_REQUIRE(!message.Address.empty() && message.Address[0] == '/');
    VELQUOR_FUZZ_REQUIRE(message.Address.size() <= kOscMaxAddress);
    CheckPattern(message.Address);
    for (const TOscAddress* address : OscAddressesOf(message.Address)) {
      VELQUOR_FUZZ_REQUIRE(address->Path == message.Address ||
                           (address->IsValue() && OscPatternMatches(message.Address, address->Path)));
      if (const std::optional<TOscCommand> command = ReadOscCommand(*address, message.Arguments)) CheckCommand(*command);
    }
  }
  return 0;
}
