// What the window and the reports say about the numbers the board holds.
#include <gtest/gtest.h>

#include "board/board_roles.h"

namespace {

using namespace board_roles;

// Checks the wording of gains, monitor routes and number roles against fixed tables. A gain is its
// value divided by 16777216, given as 20 times the base-10 logarithm: 8408526 gives about 0.501,
// so -6.00 dB. Zero has no logarithm and reads as off, and a negative value is worded by its size
// with the inversion named.
TEST(BoardRoles, GainsInDbFollowTheEightTwentyFourLaw) {
  const struct {
    std::int32_t Value;
    const char* Text;
  } Cases[] = {
      {16777216, "+0.00 dB"},          // 1.0
      {16870186, "+0.05 dB"},          // slider position 166
      {66791300, "+12.00 dB"},         // the top
      {16777, "-60.00 dB"},            // the bottom
      {8408526, "-6.00 dB"},
      {0, "off"},
      {-16777216, "inverted, +0.00 dB"},
  };
  for (const auto& Case : Cases) EXPECT_EQ(GainDbText(Case.Value), Case.Text) << Case.Value;
}

TEST(BoardRoles, TheMonitorRouteInWords) {
  const std::int32_t On = 0x01000000;
  const struct {
    // An absent entry differs from a zero: with none of 4 to 8 present the route is not set, with
    // all five at zero it is none. Entry 5 on reads as channel 2.
    std::map<int, std::int32_t> Coefficients;
    const char* Text;
  } Cases[] = {
      {{}, "not set"},
      {{{0, On}, {9, On}}, "not set"},
      {{{4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}}, "none"},
      {{{4, 0}, {5, On}, {6, 0}, {7, 0}, {8, 0}}, "channel 2"},
      {{{4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, On}}, "the mix"},
      {{{4, On}, {7, On}, {8, On}}, "channel 1, channel 4 and the mix"},
  };
  for (const auto& Case : Cases) EXPECT_EQ(MonitorRouteText(Case.Coefficients), Case.Text);
}

TEST(BoardRoles, EachNumberHasItsRole) {
  EXPECT_EQ(CoefficientRole(0), "channel 1 gain");
  EXPECT_EQ(CoefficientRole(8), "monitor source 5 (the mix)");
  EXPECT_EQ(CoefficientRole(10), "sum gain, second coefficient");
  EXPECT_EQ(CoefficientRole(11), "monitor gain");
  EXPECT_EQ(CoefficientRole(12), "unused");
  EXPECT_EQ(RegisterRole(15), "reset");
  EXPECT_EQ(RegisterRole(7), "digital audio interface format");
  EXPECT_EQ(RegisterRole(9), "active control");
  // Registers and coefficients are numbered separately: 10 is a sum gain as a coefficient but
  // unknown as a register.
  EXPECT_EQ(RegisterRole(10), "unknown");
}

}  // namespace
