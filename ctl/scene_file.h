// Scenes: the mixer's state as a velquor_ctl script of state commands only
// ("gain OUTPUT pos P" or "gain OUTPUT DB", "monitor 1|2|3|4|mix|off",
// "mute on|off", and comment lines). Reading a scene goes through
// velquor_ctl's own parser and checks (command_source, command_table), so a
// scene means to the mixer what it means to velquor_ctl, with the same
// messages; writing one gives every output as "pos P", so that a saved
// scene is exact. Nothing here knows about windows or files; pure functions.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "ctl/command_table.h"
#include "mixer/mixer_state.h"

// Why a checked command has no place in a scene.
inline constexpr const char* kNotASceneCommand = "not a scene command: a scene holds only gain, monitor and mute";

// How many of a scene's wrong lines are told; the rest are counted.
inline constexpr std::size_t kSceneErrorsListed = 10;

// The state changes of Text in their order; Name is how messages call the
// scene ("bring-up.vq"). Every line is checked: false with Errors holding
// one message per wrong line ("bring-up.vq:3: gain: '1001' is not a slider
// position ...", "bring-up.vq:4: wait: not a scene command: ..."), the first
// kSceneErrorsListed of them and then "(and N more wrong lines)", and
// Changes left as they were; true with Changes filled and Errors empty.
bool ReadScene(const std::string& Name, std::string_view Text, std::vector<TCtlStateChange>& Changes,
               std::vector<std::string>& Errors);

// The fader position whose gain is nearest to GainDb (limited to -60..+12 dB
// as the gain law limits it); of two equally near, the upper.
int NearestPosition(float GainDb);

// State after Changes, in order: a gain with "pos P" moves its output's
// fader to P, a gain with a dB value to NearestPosition; monitor and mute set
// theirs.
TMixerState StateAfterScene(TMixerState State, const std::vector<TCtlStateChange>& Changes);

// The scene of State: each line of Header as a comment (control characters
// become '?'), then "gain ch1 pos P" .. "gain mon pos P", "monitor ..." and
// "mute on|off", each line ending in '\n'.
std::string SceneOfState(const TMixerState& State, std::string_view Header);
