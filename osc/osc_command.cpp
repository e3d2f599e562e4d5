/*
 * Turns a table address and a message's arguments into one command, or into nothing when the value
 * does not fit. ReadOscCommand picks the path by the address's kind: a port command, a reload or a
 * value. The value path ends early for a query and for the monitor source. No mixer state is
 * changed here; the caller gets a description of what to do.
 */
#include "osc/osc_command.h"

#include <cmath>

#include "mixer/fader_law.h"

namespace {

using TKind = TOscCommand::TKind;

constexpr int kLowestPort = 1;
constexpr int kHighestPort = 65535;

// The first argument as a number, unless it is none or a NaN.
std::optional<double> NumberOf(const std::vector<TOscArgument>& Arguments) {
  // front() needs at least one argument; both readers below deal with an empty list before they
  // come here.
  const TOscArgument& first = Arguments.front();
  if (!first.IsNumber || std::isnan(first.Number)) return std::nullopt;
  return first.Number;
}

// The first argument as a whole number Low .. High.
std::optional<int> WholeOf(const std::vector<TOscArgument>& Arguments, int Low, int High) {
  const std::optional<double> number = NumberOf(Arguments);
  // The range is tested before the cast, so infinity and huge numbers never reach it. 3.0 passes
  // as 3, while 2.5 is refused.
  if (!number || *number != std::floor(*number) || *number < Low || *number > High) return std::nullopt;
  return static_cast<int>(*number);
}

TOscCommand Make(TKind Kind) {
  TOscCommand command;
  command.Kind = Kind;
  return command;
}

std::optional<TOscCommand> ReadPortCommand(TKind Kind, const std::vector<TOscArgument>& Arguments) {
  TOscCommand command = Make(Kind);
  if (Arguments.empty()) return command;
  const char type = Arguments.front().Type;
  // The tag is checked as well as the number: T reads as 1.0 and would otherwise pass as port 1.
  if (type != 'i' && type != 'h') return std::nullopt;
  const std::optional<int> port = WholeOf(Arguments, kLowestPort, kHighestPort);
  if (!port) return std::nullopt;
  command.ReplyPort = static_cast<std::uint16_t>(*port);
  return command;
}

std::optional<TOscCommand> ReadValueCommand(const TOscAddress& Address, const std::vector<TOscArgument>& Arguments) {
  if (Arguments.empty()) return Make(TKind::Query);
  if (Address.Kind == TOscAddress::TKind::MonitorSource) {
    const std::optional<int> source = WholeOf(Arguments, kMonitorSourceNone, kMonitorSourceMix);
    if (!source) return std::nullopt;
    TOscCommand command = Make(TKind::MonitorSource);
    command.Source = *source;
    return command;
  }
  const std::optional<double> number = NumberOf(Arguments);
  if (!number) return std::nullopt;
  TOscCommand command;
  switch (Address.Kind) {
    case TOscAddress::TKind::Fader:
    case TOscAddress::TKind::Db:
      command.Kind = TKind::Fader;
      command.Output = Address.Output;
      command.Position = Address.Kind == TOscAddress::TKind::Fader ? PositionOfFraction(*number) : PositionOfGainDb(*number);
      return command;
    case TOscAddress::TKind::Mute:
      command.Kind = TKind::Mute;
      command.Muted = *number != 0.0;
      return command;
    case TOscAddress::TKind::MonitorButton:
      // A release gets a command of its own, so that the caller can tell it from a refused value.
      // Any other number, even 0.5, counts as a press.
      if (*number == 0.0) return Make(TKind::Release);
      command.Kind = TKind::MonitorSource;
      command.Source = Address.Source;
      return command;
    default:
      return std::nullopt;
  }
}

}  // namespace

std::optional<TOscCommand> ReadOscCommand(const TOscAddress& Address, const std::vector<TOscArgument>& Arguments) {
  switch (Address.Kind) {
    case TOscAddress::TKind::Subscribe: return ReadPortCommand(TKind::Subscribe, Arguments);
    case TOscAddress::TKind::Unsubscribe: return ReadPortCommand(TKind::Unsubscribe, Arguments);
    // Arguments play no part: "/reload" with a 0 is still a reload.
    case TOscAddress::TKind::Reload: return Make(TKind::Reload);
    default: return ReadValueCommand(Address, Arguments);
  }
}
