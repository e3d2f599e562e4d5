// The one law between a fader's position and a control's value, for every
// surface that is not the window's own slider (MIDI, OSC, the web page).
// Positions run from 0 at the top (+12 dB) to 1000 at the bottom (-60 dB); a
// control's value runs the other way, from 0 at the bottom to its largest
// value Max at the top, and the 1,001 positions are spread evenly over it:
//   P = round(1000 (Max - v) / Max)      v = round(Max (1000 - P) / 1000)
// A value that lies halfway between two neighbours goes to the upper one (the
// louder position, the larger value). The integer forms are exact; the
// fractional form (Max = 1) is the same law on a double. Pure functions;
// values outside their range are clamped into it.
#pragma once

#include "mixer/gain_law.h"  // kSliderPositionMin (top), kSliderPositionMax (bottom)

// The position of Value on a control that runs from 0 to Max (Max > 0).
int PositionOfValue(long long Value, long long Max);
// The value of Position on that control.
long long ValueOfPosition(int Position, long long Max);

// The nearest position to Fraction (1.0 the top, 0.0 the bottom). A NaN is
// the caller's to refuse: here it counts as the bottom.
int PositionOfFraction(double Fraction);
// (1000 - Position) / 1000: 1.0 at the top, 0.0 at the bottom.
double FractionOfPosition(int Position);

// The position whose gain is nearest to GainDb (limited to -60 .. +12 dB):
// the gain law is linear in the position, so this is the fraction
// (GainDb + 60) / 72. A NaN counts as the bottom.
// (The way back is mixer::GainDbOfPosition, mixer_commands.h.)
int PositionOfGainDb(double GainDb);
