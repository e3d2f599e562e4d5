/*
 * Decides from the current and the previous hardware position whether a control has its fader.
 */
#include "midi/soft_takeover.h"

#include <cstdlib>

bool TSoftTakeover::Follow(int Hardware, int Fader) {
  if (!FEngaged) {
    const bool reached = std::abs(Hardware - Fader) <= FTolerance;
    // With the fader at 500, a jump from 480 to 520 passes it without coming within a tolerance of
    // 4.
    const bool passed = FLast && ((*FLast <= Fader && Hardware >= Fader) || (*FLast >= Fader && Hardware <= Fader));
    FEngaged = reached || passed;
  }
  FLast = Hardware;
  return FEngaged;
}
