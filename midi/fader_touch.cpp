/*
 * Lets a fader go; a second Release returns false, the flag being cleared.
 */
#include "midi/fader_touch.h"

bool TFaderTouch::Release(TMixerControl Fader) {
  bool& touched = FTouched[FaderIndex(Fader)];
  const bool was = touched;
  touched = false;
  return was;
}
