// Scenes as velquor_ctl's parser reads them: every wrong line reported at
// once with its place, state commands only, dB values to their nearest
// position, and the mixer's state written back as positions.
#include <gtest/gtest.h>

#include "ctl/scene_file.h"
#include "mixer/mixer_commands.h"

namespace {

TEST(SceneFile, EveryWrongLineIsReportedAndNothingIsRead) {
  // One element is put in beforehand, so the size check after the failed read can tell a vector
  // left alone from one that was cleared.
  std::vector<TCtlStateChange> Changes(1);
  std::vector<std::string> Errors;
  EXPECT_FALSE(ReadScene("s.vq", "gain ch1 pos 10\nwait 5\n\ngain sum pos 1001 # too low\nmute on, send 00\n", Changes,
                         Errors));
  const std::vector<std::string> Expected = {
      "s.vq:2: wait: not a scene command: a scene holds only gain, monitor and mute",
      "s.vq:4: gain: '1001' is not a slider position: a whole number from 0 to 1000",
      "s.vq:5: send: not a scene command: a scene holds only gain, monitor and mute"};
  EXPECT_EQ(Errors, Expected);
  EXPECT_EQ(Changes.size(), 1u) << "left as it was";
  // Errors still holds the three messages of the first call; the size of 1 below holds only if
  // ReadScene replaces them.
  EXPECT_FALSE(ReadScene("s.vq", "mute on,,mute off\n", Changes, Errors));
  ASSERT_EQ(Errors.size(), 1u);
  EXPECT_EQ(Errors[0], "s.vq:1: a comma with no command before or after it");
}

// Half a million wrong lines (a megabyte): ten are told, the rest counted,
// none of them kept.
TEST(SceneFile, WrongLinesBeyondTheTenToldAreCountedNotKept) {
  std::string Scene;
  constexpr std::size_t kLines = 500000;
  for (std::size_t i = 0; i < kLines; ++i) Scene += "wait 1\n";
  std::vector<TCtlStateChange> Changes;
  std::vector<std::string> Errors;
  EXPECT_FALSE(ReadScene("s.vq", Scene, Changes, Errors));
  ASSERT_EQ(Errors.size(), kSceneErrorsListed + 1);
  EXPECT_EQ(Errors.front(), "s.vq:1: wait: not a scene command: a scene holds only gain, monitor and mute");
  // 500000 wrong lines less the 10 listed leave 499990 for the closing line.
  EXPECT_EQ(Errors.back(), "(and 499990 more wrong lines)");
}

TEST(SceneFile, TheLastLineForAControlDecidesAndADbValueTakesTheNearestPosition) {
  std::vector<TCtlStateChange> Changes;
  std::vector<std::string> Errors;
  ASSERT_TRUE(ReadScene("s.vq", "\xEF\xBB\xBF# header\nGAIN CH2 pos 5\ngain ch2 -24.02\nmonitor 4\nmonitor off\nmute on\n",
                        Changes, Errors));
  EXPECT_TRUE(Errors.empty());
  TMixerState Start;
  // A source other than none to start from, so that none afterwards must come from the scene's
  // last monitor line.
  Start.MonitorSource = kMonitorSourceCh1;
  const TMixerState After = StateAfterScene(Start, Changes);
  // -24.02 is 0.02 dB from position 500 and 0.052 dB from 501, so 500 wins, and the earlier pos 5
  // for the same channel is overridden.
  EXPECT_EQ(After.Position(TMixerOutput::Ch2), 500);  // -24.0 dB; 501 is -24.072
  EXPECT_EQ(After.Position(TMixerOutput::Ch1), Start.Position(TMixerOutput::Ch1));
  EXPECT_EQ(After.MonitorSource, kMonitorSourceNone);
  EXPECT_TRUE(After.Muted);
}

TEST(SceneFile, NearestPositionsOfDbValues) {
  const struct {
    float Db;
    int Position;
  } Cases[] = {{12.0F, 0}, {40.0F, 0}, {-60.0F, 1000}, {-200.0F, 1000}, {0.0F, 167}, {0.012F, 166},
               {-6.0F, 250}, {-6.04F, 251}, {-6.03F, 250}};
  for (const auto& Case : Cases) {
    EXPECT_EQ(NearestPosition(Case.Db), Case.Position) << Case.Db;
    // No position is nearer.
    const float Chosen = mixer::GainDbOfPosition(Case.Position);
    // At positions 0 and 1000 one neighbour is off the slider and is skipped.
    for (int Neighbour : {Case.Position - 1, Case.Position + 1})
      if (Neighbour >= 0 && Neighbour <= 1000 && Case.Db <= 12.0F && Case.Db >= -60.0F) {
        // Equality passes, since a value such as 0.012 lies about midway between 166 (0.048) and
        // 167 (-0.024).
        EXPECT_LE(std::fabs(Chosen - Case.Db), std::fabs(mixer::GainDbOfPosition(Neighbour) - Case.Db))
            << Case.Db << " at " << Case.Position;
      }
  }
}

TEST(SceneFile, AStateIsWrittenAsPositionsAfterItsHeader) {
  TMixerState State;
  State.Positions = {0, 166, 250, 1000, 3, 999};
  State.MonitorSource = kMonitorSourceMix;
  State.Muted = true;
  // Each header line gets its own "# ", so the header's "gain ch1 pos 9" stays a comment and
  // cannot act as a command; the control character becomes "?".
  EXPECT_EQ(SceneOfState(State, "velquor_mix_demo 1.0 scene\nsend it with velquor_ctl\x1B\ngain ch1 pos 9"),
            "# velquor_mix_demo 1.0 scene\n"
            "# send it with velquor_ctl?\n"
            "# gain ch1 pos 9\n"
            "gain ch1 pos 0\ngain ch2 pos 166\ngain ch3 pos 250\ngain ch4 pos 1000\ngain sum pos 3\ngain mon pos 999\n"
            "monitor mix\n"
            "mute on\n");
  std::vector<TCtlStateChange> Changes;
  std::vector<std::string> Errors;
  ASSERT_TRUE(ReadScene("s.vq", SceneOfState(State, "h"), Changes, Errors));
  EXPECT_EQ(StateAfterScene(TMixerState{}, Changes), State);
  // The second round trip flips mute, so a scene written without its mute line would fail one of
  // the two, whatever the default state is.
  State.MonitorSource = kMonitorSourceNone;
  State.Muted = false;
  ASSERT_TRUE(ReadScene("s.vq", SceneOfState(State, "h"), Changes, Errors));
  EXPECT_EQ(StateAfterScene(TMixerState{}, Changes), State);
}

}  // namespace
