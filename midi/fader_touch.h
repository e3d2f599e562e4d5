// Which motor faders a hand holds. A touched fader must not be driven by its
// motor (it would fight the hand), so a position meant for it is held back
// until it is let go, and then the fader gets the mixer's final position
// whether or not one was held back: what the hand left may differ from what
// the mixer kept. Plain state, one flag per fader.
#pragma once

#include <array>

#include "midi/mixer_controls.h"

class TFaderTouch {
public:
  // True when the motor of Fader may be moved now; false while it is touched.
  bool MayMove(TMixerControl Fader) const { return !FTouched[FaderIndex(Fader)]; }
  void Touch(TMixerControl Fader) { FTouched[FaderIndex(Fader)] = true; }
  // True when the fader was touched: send it its final position now.
  bool Release(TMixerControl Fader);
  // Every fader let go (a new connection).
  void Clear() { FTouched = {}; }

private:
  std::array<bool, kMixerFaderCount> FTouched{};
};
