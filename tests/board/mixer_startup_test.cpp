// The whole start-up of the real mixer window, with OK pressed in its port
// dialog, as the board sees it: every frame decoded by the board's model.
#include <gtest/gtest.h>

#include <map>

#include "app/mix_demo.h"
#include "board/board_model.h"
#include "serial/simple232.h"
#include "tests/support/port_table_env.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/startup_answerer.h"

using velquor::test::PseudoTerminal;
using velquor::test::ScopedPortTable;
using velquor::test::TStartupAnswerer;

namespace {

constexpr std::int32_t kAt166 = 16870186;  // every slider stands at 166

// Register: value, as each codec is set up.
const std::map<int, int> kCodec0Registers{{15, 0},  {0, 0x117}, {1, 0x117}, {2, 0x1F9}, {3, 0x1F9}, {4, 0x012},
                                          {5, 0x001}, {6, 0},     {7, 0x046}, {8, 0},     {9, 0x001}};
std::map<int, int> Codec1Registers() {
  std::map<int, int> registers = kCodec0Registers;
  registers[7] = 0x006;  // codec 1 is the slave of its digital audio interface
  return registers;
}

TEST(MixerStartupOnBoardTest, TheBoardEndsUpConfiguredLoadedAndAtTheStartupGains) {
  PseudoTerminal board;
  ScopedPortTable table({board.DevicePath()});
  std::string wire;
  {
    TStartupAnswerer answerer;
    TfrmMain window([] { return std::int64_t{1000000}; });
    wire = board.ReadUntilQuiet(80);
  }
  ComClose();

  TBoardModel model;
  model.Feed(wire);
  model.Finish();
  const TBoardState& state = model.State();

  EXPECT_EQ(state.ErrorCount, 0u) << (state.Errors.empty() ? "" : state.Errors[0].Message);
  EXPECT_EQ(state.CodecFrames, 2u);
  EXPECT_EQ(state.CommandFrames, 1u + 7 * 24) << "one program frame and seven rounds of twelve pairs";
  EXPECT_EQ(state.Address, 0xF1);
  EXPECT_FALSE(state.Muted.has_value()) << "start-up sends no mute command";
  EXPECT_EQ(state.CodecRegisters[0], kCodec0Registers);
  EXPECT_EQ(state.CodecRegisters[1], Codec1Registers());

  ASSERT_TRUE(state.Program.has_value());
  EXPECT_EQ(state.Program->Start, 0);
  ASSERT_EQ(state.Program->Words.size(), 43u);
  EXPECT_EQ(state.Program->Words.front(), 0x80000000u);
  EXPECT_EQ(state.Program->Words.back(), 0x01000000u);

  std::map<int, std::int32_t> expected;
  for (int gain : {0, 1, 2, 3, 9, 10, 11}) expected[gain] = kAt166;
  for (int selector : {4, 5, 6, 7, 8}) expected[selector] = 0;
  EXPECT_EQ(state.Coefficients, expected);
}

}  // namespace
