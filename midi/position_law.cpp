/*
 * Applies the shared fader law to MIDI's two ranges; clamping and rounding happen there, so
 * results fit an int.
 */
#include "midi/position_law.h"

#include "midi/midi_message.h"
#include "mixer/fader_law.h"

int PositionOf14Bit(int Value) { return PositionOfValue(Value, kMidi14BitMax); }

int PositionOf7Bit(int Value) { return PositionOfValue(Value, kMidi7BitMax); }

int FourteenBitOfPosition(int Position) { return static_cast<int>(ValueOfPosition(Position, kMidi14BitMax)); }
