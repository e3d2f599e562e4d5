// Fuzzes what the web server reads from the network itself: the commands a
// page sends, the request line and headers the gate judges, and the
// listening address a user types. The input's first byte picks which; the
// rest is the text (for the gate, its fields separated by newlines).
// Properties: a command reads back to the very text it came from; the gate
// upgrades only "/ws" with the token and our Host; an address taken is never
// "every interface" and reads back the same from its own form.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "remote/remote_command.h"
#include "remote/remote_gate.h"
#include "remote/remote_listen.h"
#include "tests/support/fuzz_require.h"

namespace {

constexpr std::string_view kToken = "0123456789abcdef0123456789abcdef";

std::string TextOf(const TRemoteCommand& Command) {
  switch (Command.Kind) {
    case TRemoteCommand::TKind::Fader:
      return "fader " + std::to_string(static_cast<int>(Command.Output)) + " " + std::to_string(Command.Position);
    case TRemoteCommand::TKind::Monitor:
      return "monitor " + std::to_string(Command.MonitorSource);
    case TRemoteCommand::TKind::Mute:
      return Command.Muted ? "mute on" : "mute off";
    case TRemoteCommand::TKind::Reload:
      break;
  }
  return "reload";
}

void FuzzCommand(std::string_view Text) {
  const auto command = ParseRemoteCommand(Text);
  if (!command) return;
  VELQUOR_FUZZ_REQUIRE(TextOf(*command) == Text);
  VELQUOR_FUZZ_REQUIRE(command->Position >= kSliderPositionMin && command->Position <= kSliderPositionMax);
}

void FuzzGate(std::string_view Text) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  while (fields.size() < 6) {
    const std::size_t end = Text.find('\n', start);
    fields.push_back(Text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  fields.resize(6);
  TRemoteRequest request;
  request.Method = fields[0];
  request.Path = fields[1];
  request.Query = fields[2];
  request.Host = fields[3];
  request.HasOrigin = !fields[4].empty();
  request.Origin = fields[4];
  request.Upgrade = fields[5];
  const TRemoteVerdict verdict = JudgeRemoteRequest(request, TRemoteEndpoint{}, kRemoteDefaultPort, kToken);
  if (verdict.Kind == TRemoteVerdict::TKind::WebSocket) {
    VELQUOR_FUZZ_REQUIRE(request.Path == kRemoteSocketPath && request.Method == "GET");
    VELQUOR_FUZZ_REQUIRE(request.Query.find(std::string("token=") + std::string(kToken)) != std::string_view::npos);
    VELQUOR_FUZZ_REQUIRE(request.HasOrigin);
  }
  if (verdict.Kind != TRemoteVerdict::TKind::Refuse) {
    VELQUOR_FUZZ_REQUIRE(request.Host.size() > 5 && request.Host.substr(request.Host.size() - 5) == ":8470");
  } else {
    VELQUOR_FUZZ_REQUIRE(verdict.Status == 403 || verdict.Status == 404 || verdict.Status == 421);
  }
}

void FuzzListen(std::string_view Text) {
  TRemoteEndpoint endpoint;
  std::string error;
  if (!ParseRemoteListen(Text, endpoint, error)) {
    VELQUOR_FUZZ_REQUIRE(!error.empty());
    return;
  }
  VELQUOR_FUZZ_REQUIRE(endpoint.Address != "0.0.0.0" && endpoint.Address != "::");
  TRemoteEndpoint again;
  VELQUOR_FUZZ_REQUIRE(ParseRemoteListen(endpoint.HostAndPort(), again, error));
  VELQUOR_FUZZ_REQUIRE(again == endpoint);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  if (Size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(Data) + 1, Size - 1);
  switch (Data[0] % 3) {
    case 0:
      FuzzCommand(text);
      break;
    case 1:
      FuzzGate(text);
      break;
    default:
      FuzzListen(text);
      break;
  }
  return 0;
}
