// The board's own reading of the gain law, held to the mixer's, and the
// board's state written as a scene: exact where a command gives the state,
// as close as the commands allow with a comment where none does.
#include <charconv>
#include <gtest/gtest.h>
#include <system_error>

#include "mixer/gain_law.h"
#include "board/board_gain_law.h"
#include "board/board_scene.h"

namespace {

constexpr std::int32_t On = 0x01000000;

TEST(BoardGainLaw, EveryPositionGivesTheMixersCoefficient) {
  for (int Position = kSliderPositionMin; Position <= kSliderPositionMax; ++Position) {
    const std::int32_t Mixer = CoefficientOfGainDb(GainDbOfLevel(LevelOfPosition(Position)));
    ASSERT_EQ(board_gain_law::CoefficientOfPosition(Position), Mixer) << "position " << Position;
    // The smallest position with that coefficient: this one, or one above it with the same value.
    const auto Found = board_gain_law::PositionOfCoefficient(Mixer);
    ASSERT_TRUE(Found.has_value()) << Position;
    EXPECT_EQ(board_gain_law::CoefficientOfPosition(*Found), Mixer);
    EXPECT_LE(*Found, Position);
  }
}

TEST(BoardGainLaw, DbValuesGiveTheMixersCoefficient) {
  for (const double Db : {12.0, 15.0, 11.928001, 0.0, 0.048, -0.024, -6.0, -6.072, -6.5, -24.0, -59.928, -60.0,
                          -80.0, 3.14159, -33.333})
    EXPECT_EQ(board_gain_law::CoefficientOfDb(Db), CoefficientOfGainDb(static_cast<float>(Db))) << Db;
}

TEST(BoardGainLaw, ValuesNoPositionGivesHaveNoPosition) {
  for (const std::int32_t Value : {On, 16870187, 0, -16870186, 66791301, 16776})
    EXPECT_FALSE(board_gain_law::PositionOfCoefficient(Value).has_value()) << Value;
}

// The twelve coefficients the mixer sends with every slider at Position and
// the monitor on Source (1..5, or 0 for none chosen yet).
std::map<int, std::int32_t> MixerCoefficients(int Position, int Source) {
  std::map<int, std::int32_t> Coefficients;
  const std::int32_t Gain = CoefficientOfGainDb(GainDbOfLevel(LevelOfPosition(Position)));
  for (int Index : {0, 1, 2, 3, 9, 10, 11}) Coefficients[Index] = Gain;
  for (int Index = 4; Index <= 8; ++Index) Coefficients[Index] = Index - 3 == Source ? On : 0;
  return Coefficients;
}

// The scene's lines without the header and without comment lines.
std::string Commands(const std::string& Scene) {
  std::string Lines;
  std::size_t Start = Scene.find('\n') + 1;
  while (Start < Scene.size()) {
    const std::size_t End = Scene.find('\n', Start);
    const std::string Line = Scene.substr(Start, End - Start + 1);
    if (!Line.starts_with("#")) Lines += Line;
    Start = End + 1;
  }
  return Lines;
}

TEST(BoardScene, TheMixersStateIsWrittenAsPositions) {
  TBoardState State;
  State.Coefficients = MixerCoefficients(166, 5);
  State.Coefficients[0] = CoefficientOfGainDb(GainDbOfLevel(LevelOfPosition(251)));
  State.Coefficients[11] = CoefficientOfGainDb(GainDbOfLevel(LevelOfPosition(1000)));
  State.Muted = true;
  EXPECT_EQ(board_scene::SceneOfState(State, "velquor_board: a test"),
            "# velquor_board: a test\n"
            "gain ch1 pos 251\n"
            "gain ch2 pos 166\n"
            "gain ch3 pos 166\n"
            "gain ch4 pos 166\n"
            "gain sum pos 166\n"
            "gain mon pos 1000\n"
            "monitor mix\n"
            "mute on\n");
}

TEST(BoardScene, WhatNoCommandGivesIsWrittenAsCloseAsItCanBeWithACommentOnWhatDiffers) {
  const struct {
    const char* What;
    std::map<int, std::int32_t> Changes;  // on top of the mixer's start-up state
    const char* Commands;                 // what the scene then says, comments left out
    const char* Comment;                  // a part of the comment before the line that differs
  } Cases[] = {
      {"a dB value that no position gives", {{1, board_gain_law::CoefficientOfDb(-6.43)}}, "gain ch2 -6.430\n", ""},
      {"a coefficient that no command gives", {{1, 8000000}}, "gain ch2 -6.433\n",
       "# ch2: coefficient 1 holds 8000000 (-6.43 dB); the line below writes 7999630 (-6.43 dB)\ngain ch2 -6.433\n"},
      {"the sum's coefficients differing", {{10, 8408526}}, "gain sum pos 166\n",
       "# sum: coefficient 9 holds 16870186 (+0.05 dB), coefficient 10 holds 8408526 (-6.00 dB); the line below "
       "writes 16870186 (+0.05 dB), 16870186 (+0.05 dB)"},
      {"a gain above +12 dB", {{11, 70000000}}, "gain mon pos 0\n",
       "# mon: coefficient 11 holds 70000000 (+12.41 dB); the line below writes 66791300 (+12.00 dB)"},
      {"a gain of nothing", {{3, 0}}, "gain ch4 pos 1000\n", "# ch4: coefficient 3 holds 0 (off);"},
      {"an inverted gain", {{2, -16870186}}, "gain ch3 pos 1000\n", "coefficient 2 holds -16870186 (inverted"},
      {"two monitor sources on", {{4, On}, {8, On}, {5, 0}}, "monitor 1\n",
       "# monitor: coefficient 4 holds 16777216 (+0.00 dB), coefficient 5 holds 0 (off)"},
      {"a monitor source at half", {{6, On / 2}, {5, 0}}, "monitor 3\n", "coefficient 6 holds 8388608 (-6.02 dB)"},
      {"no monitor source on", {{5, 0}}, "monitor off\n", ""},
      {"a coefficient beyond the map", {{12, On}}, "",
       "# coefficient 12 holds 16777216 (+0.00 dB); a scene writes only the mixer's coefficients 0 to 11"},
  };
  for (const auto& Case : Cases) {
    TBoardState State;
    State.Coefficients = MixerCoefficients(166, 2);
    for (const auto& [Index, Value] : Case.Changes) State.Coefficients[Index] = Value;
    State.Muted = false;
    const std::string Scene = board_scene::SceneOfState(State, "test");
    const std::string Changed = Commands(Scene);
    EXPECT_NE(Changed.find(Case.Commands), std::string::npos) << Case.What << "\n" << Scene;
    EXPECT_NE(Scene.find(Case.Comment), std::string::npos) << Case.What << "\n" << Scene;
    // A comment stands only where the state and the commands differ.
    const bool Exact = std::string_view(Case.Comment).empty();
    EXPECT_EQ(Scene.find("\n#") == std::string::npos, Exact) << Case.What << "\n" << Scene;
  }
}

TEST(BoardScene, ADbValueIsOneThatGivesTheCoefficientExactlyWhereThereIsOne) {
  // Coefficients that gain commands with three decimals give.
  for (const double Db : {-6.43, -6.5, 3.141, -33.333, 0.0, -0.001, 11.999, -59.999}) {
    TBoardState State;
    State.Coefficients[0] = board_gain_law::CoefficientOfDb(Db);
    if (board_gain_law::PositionOfCoefficient(State.Coefficients[0])) continue;
    const std::string Scene = board_scene::SceneOfState(State, "test");
    const std::size_t Line = Scene.find("gain ch1 ");
    ASSERT_NE(Line, std::string::npos) << Scene;
    const std::string Text = Scene.substr(Line + 9, Scene.find('\n', Line) - Line - 9);
    // Read as velquor_ctl reads it: a point in every locale.
    double Read = 0.0;
    const auto [End, Fault] = std::from_chars(Text.data(), Text.data() + Text.size(), Read);
    EXPECT_TRUE(Fault == std::errc() && End == Text.data() + Text.size()) << Text;
    EXPECT_EQ(board_gain_law::CoefficientOfDb(Read), State.Coefficients[0]) << Db << ": " << Scene;
    EXPECT_EQ(Text.find(','), std::string::npos) << Text;
    EXPECT_EQ(Text.size() - Text.find('.'), 4u) << Text;
    EXPECT_EQ(Scene.find("# ch1"), std::string::npos) << Scene;
  }
}

TEST(BoardScene, WhatTheBoardWasNeverSentGetsNoCommand) {
  TBoardState State;
  State.Coefficients[9] = 16870186;  // only the first of the sum's two
  const std::string Scene = board_scene::SceneOfState(State, "test");
  EXPECT_EQ(Commands(Scene), "gain sum pos 166\n");
  for (const char* Comment : {"# ch1: not written on the board; the scene leaves it as it is\n",
                              "# sum: coefficient 9 holds 16870186 (+0.05 dB), coefficient 10 is not written;",
                              "# monitor: no source written on the board; the scene leaves it as it is\n",
                              "# mute: no mute frame seen; the scene leaves it as it is\n"})
    EXPECT_NE(Scene.find(Comment), std::string::npos) << Comment << "\n" << Scene;
}

TEST(BoardScene, AHeaderCannotStartALineOfItsOwn) {
  const std::string Scene = board_scene::SceneOfState(TBoardState{}, "after x\nmute on\r\n.bin");
  EXPECT_EQ(Scene.substr(0, Scene.find('\n') + 1), "# after x?mute on??.bin\n");
  EXPECT_EQ(Commands(Scene), "");
}

}  // namespace
