// How a MIDI control's value becomes a fader position and back: the fader
// law of every surface (mixer/fader_law.h) on MIDI's two ranges:
//   14-bit (pitch bend, a control change pair): P = round(1000 (16383 - v) / 16383)
//   7-bit (a control change):                   P = round(1000 (127 - v) / 127)
// and back to a motor fader: v = round(16383 (1000 - P) / 1000), a half
// rounded up (only P = 500 gives one: v = 8192). Exact integer arithmetic:
// no value comes near a tie in the forward laws. Pure functions; values
// outside their range are clamped into it.
#pragma once

#include "mixer/gain_law.h"  // kSliderPositionMin (top), kSliderPositionMax (bottom)

int PositionOf14Bit(int Value);
int PositionOf7Bit(int Value);
int FourteenBitOfPosition(int Position);
