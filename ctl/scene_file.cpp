/*
 * Turns scene text into state changes, applies those changes to a mixer state, and writes a state
 * back as scene text. ReadScene gathers the changes without touching a state, so a caller passes
 * them to StateAfterScene only once the whole text has proved good. SceneOfState goes the other
 * way and writes positions rather than dB values, so reading its output needs no search by
 * NearestPosition. The functions share no mutable state.
 */
#include "ctl/scene_file.h"

#include <cmath>

#include "ctl/command_source.h"
#include "mixer/mixer_commands.h"

namespace {

// The words of the outputs and the monitor sources, as the commands take them.
const char* const kOutputWords[kMixerOutputCount] = {"ch1", "ch2", "ch3", "ch4", "sum", "mon"};
// Any source not listed, not just the off value, is written as "off".
const char* MonitorWord(std::int32_t Source) {
  switch (Source) {
    case kMonitorSourceCh1: return "1";
    case kMonitorSourceCh2: return "2";
    case kMonitorSourceCh3: return "3";
    case kMonitorSourceCh4: return "4";
    case kMonitorSourceMix: return "mix";
    default: return "off";
  }
}

float LimitedDb(float GainDb) {
  if (GainDb > kGainDbMax) return kGainDbMax;
  if (!(GainDb >= kGainDbMin)) return kGainDbMin;  // a NaN as well
  return GainDb;
}

// Replacing control characters keeps Line within its one comment line. The unsigned cast matters
// where char is signed: bytes from 0x80 up would otherwise be negative and turn into '?'.
void AppendComment(std::string& Scene, std::string_view Line) {
  Scene += "# ";
  for (char Character : Line)
    Scene.push_back(static_cast<unsigned char>(Character) < 0x20 || Character == 0x7F ? '?' : Character);
  Scene += '\n';
}

}  // namespace

bool ReadScene(const std::string& Name, std::string_view Text, std::vector<TCtlStateChange>& Changes,
               std::vector<std::string>& Errors) {
  Errors.clear();
  std::vector<TCtlStateChange> Read;
  std::size_t Wrong = 0;
  // Counts every wrong line but stores only the first ten: 13 wrong lines give ten messages and
  // "(and 3 more wrong lines)".
  const auto Keep = [&](std::string Error) {
    if (++Wrong <= kSceneErrorsListed) Errors.push_back(std::move(Error));
  };
  std::string Error;
  const bool Parsed = ForEachCommandOfScript(
      Name, Text,
      [&](TCommandText& Command) {
        TCtlStep Step;
        std::string Why;
        if (!CheckCommand(Command, Step, Why)) {
          Keep(std::move(Why));
        } else if (!Step.Sets) {
          Keep(Command.Place + ": " + Command.Words.front() + ": " + kNotASceneCommand);
        } else if (Wrong == 0) {
          // After the first wrong line the result is bound to be dropped, so nothing more is
          // collected; returning true still lets the later lines be checked.
          Read.push_back(*Step.Sets);
        }
        return true;
      },
      Error);
  // This single error replaces any messages gathered so far.
  if (!Parsed) {
    Errors = {Error};
    return false;
  }
  if (Wrong > kSceneErrorsListed)
    Errors.push_back("(and " + std::to_string(Wrong - kSceneErrorsListed) + " more wrong lines)");
  if (Wrong != 0) return false;
  Changes = std::move(Read);
  return true;
}

int NearestPosition(float GainDb) {
  const double Wanted = LimitedDb(GainDb);
  int Nearest = kSliderPositionMin;
  double NearestDistance = INFINITY;
  for (int Position = kSliderPositionMin; Position <= kSliderPositionMax; ++Position) {
    const double Distance = std::fabs(static_cast<double>(mixer::GainDbOfPosition(Position)) - Wanted);
    // Strictly less, so of two equally near positions the lower number stays.
    if (Distance < NearestDistance) {
      Nearest = Position;
      NearestDistance = Distance;
    }
  }
  return Nearest;
}

TMixerState StateAfterScene(TMixerState State, const std::vector<TCtlStateChange>& Changes) {
  for (const TCtlStateChange& Change : Changes) {
    switch (Change.Kind) {
      case TCtlStateChange::TKind::Gain:
        // Tests whether a position is present, so position 0 counts as given.
        State.Position(Change.Output) = Change.Position ? *Change.Position : NearestPosition(Change.GainDb);
        break;
      case TCtlStateChange::TKind::Monitor: State.MonitorSource = Change.MonitorSource; break;
      case TCtlStateChange::TKind::Mute: State.Muted = Change.Muted; break;
    }
  }
  return State;
}

std::string SceneOfState(const TMixerState& State, std::string_view Header) {
  std::string Scene;
  // A final '\n' adds no empty comment, but a blank line inside does: "a\n\nb" gives three comment
  // lines.
  while (!Header.empty()) {
    const std::size_t End = Header.find('\n');
    AppendComment(Scene, Header.substr(0, End));
    Header = End == std::string_view::npos ? std::string_view() : Header.substr(End + 1);
  }
  for (std::size_t Output = 0; Output < kMixerOutputCount; ++Output)
    Scene += std::string("gain ") + kOutputWords[Output] + " pos " + std::to_string(State.Positions[Output]) + "\n";
  Scene += std::string("monitor ") + MonitorWord(State.MonitorSource) + "\n";
  Scene += State.Muted ? "mute on\n" : "mute off\n";
  return Scene;
}
