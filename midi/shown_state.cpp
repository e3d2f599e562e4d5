/*
 * Compares each new value with the stored one and overwrites it in the same call.
 */
#include "midi/shown_state.h"

namespace {

// An empty optional equals no value, so an unknown state counts as different. On true, Value is
// already stored and the caller must send it.
template <typename T>
bool Differs(std::optional<T>& Shown, T Value) {
  if (Shown == Value) return false;
  Shown = Value;
  return true;
}

}  // namespace

bool TShownState::Show(TMixerControl Fader, int Position) { return Differs(FFaders[FaderIndex(Fader)], Position); }

bool TShownState::ShowMonitorSource(int Source) { return Differs(FMonitorSource, Source); }

bool TShownState::ShowMuted(bool Muted) { return Differs(FMuted, Muted); }

void TShownState::ShowAll(const TMixerState& Picture) {
  for (int index = 0; index < kMixerFaderCount; ++index) FFaders[index] = Picture.Positions[index];
  FMonitorSource = Picture.MonitorSource;
  FMuted = Picture.Muted;
}
