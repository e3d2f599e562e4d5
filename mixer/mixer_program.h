// The mixing program that the audio processor on the board runs: 43 words
// of the board's own instructions and data, uploaded from address 0 at
// start-up and on Reset. The words are opaque here and go to the board
// exactly as listed, word 1 first. None of their bytes is the link's escape
// byte 0x1B, so the upload frame carries them unescaped.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

constexpr std::size_t kMixerProgramWordCount = 43;
constexpr std::uint16_t MixerProgramStart = 0;

// A constant of the program; nothing changes it at run time.
extern const std::array<std::uint32_t, kMixerProgramWordCount> MixerProgramImage;
