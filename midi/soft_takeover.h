// Soft takeover for a control without a motor: its hardware position and the
// mixer's fader disagree whenever the fader was moved by other means, and
// following the control at once would make the level jump. So the control
// has no effect until it reaches the fader: it comes within Tolerance of the
// fader's position, or passes it (its previous and its new position lie on
// either side of the fader's, or on it). From then on it follows until the
// fader is moved by other means again. Plain state, one per control.
#pragma once

#include <optional>

class TSoftTakeover {
public:
  // Tolerance: how near counts as reaching, in fader positions (half a step
  // of the control's resolution: 4 for 7-bit controls, 0 for 14-bit ones).
  explicit TSoftTakeover(int Tolerance = 0) : FTolerance(Tolerance) {}

  // The control stands at Hardware, the fader at Fader: true when the control
  // has the fader and Hardware should be applied.
  bool Follow(int Hardware, int Fader);
  // The fader was moved by other means: the control lets go of it.
  void LetGo() { FEngaged = false; }

private:
  int FTolerance;
  bool FEngaged = false;
  std::optional<int> FLast;  // the control's previous position
};
