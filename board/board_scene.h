// The board's state as a scene: a velquor_ctl script of gain, monitor and
// mute commands that, sent to a board, sets the same coefficients and mute
// state. A gain is "gain OUTPUT pos P" where a slider position gives exactly
// the coefficient the board holds, otherwise "gain OUTPUT DB" with the dB
// value, to 0.001 dB, that gives it (or comes nearest). What no scene can say
// (the sum's two coefficients differing, monitor selectors that are not one
// source at 1.0, a gain beyond -60..+12 dB, a coefficient that no command
// gives, coefficients outside the mixer's map) is written as close as the
// commands allow, with a comment line before it saying what differs; what
// the board has not been sent gets no command and a comment saying so. The
// board's own reading of the gain law (board_gain_law) and of the coefficient
// map (board_roles). Plain C++.
#pragma once

#include <string>
#include <string_view>

#include "board/board_model.h"

namespace board_scene {

// The scene of State, one line each ending in '\n': Header as the first
// comment line (control characters in it become '?', so that no name can
// start a line of its own), then ch1..ch4, sum and mon, the monitor source
// and mute.
std::string SceneOfState(const TBoardState& State, std::string_view Header);

}  // namespace board_scene
