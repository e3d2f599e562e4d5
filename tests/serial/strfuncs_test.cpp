/*
 * Checks SplitFirst with a table of cases and with one loop that feeds the function its own rest.
 * Each case copies its text into a local variable, calls SplitFirst and compares both outputs with
 * the expected pieces. A case also chooses which variable holds the text, because the input may be
 * the same object as either output.
 */
#include "serial/strfuncs.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace {

// Which variable SplitFirst reads the text from.
enum class TextIn { OwnVariable, RestVariable, HeadVariable };

struct SplitCase {
  // Ends up in the test's name through the lambda at the end of the table, so it must be unique
  // there and hold only letters, digits and underscores.
  const char* Name;
  std::string Text;
  char Separator;
  TextIn Where;
  std::string ExpectedHead;
  std::string ExpectedRest;
};

// GoogleTest finds this by argument-dependent lookup; without it a failing case would be printed
// as raw bytes.
void PrintTo(const SplitCase& Case, std::ostream* Out) { *Out << Case.Name; }

// The outputs start non-empty, so a case also shows that both are reset.
const std::string Stale = "stale";

class SplitFirstTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitFirstTest, SplitsAtTheFirstSeparator) {
  const SplitCase& Case = GetParam();
  std::string Text = Case.Text;
  std::string Rest = Stale;
  std::string Head = Stale;
  switch (Case.Where) {
    case TextIn::OwnVariable:
      SplitFirst(Text, Case.Separator, Rest, Head);
      break;
    case TextIn::RestVariable:
      // The text replaces the stale value here, so input and output are one object; an
      // implementation that writes Rest before it has taken the head from it fails these cases.
      Rest = Case.Text;
      SplitFirst(Rest, Case.Separator, Rest, Head);
      break;
    case TextIn::HeadVariable:
      Head = Case.Text;
      SplitFirst(Head, Case.Separator, Rest, Head);
      break;
  }
  EXPECT_EQ(Head, Case.ExpectedHead);
  EXPECT_EQ(Rest, Case.ExpectedRest);
  // Only the OwnVariable cases pass Text to the call, so only they can fail here.
  EXPECT_EQ(Text, Case.Text) << "the text variable must not change when it is not an output";
}

// One call removes one separator: "1,,3" gives "1" and ",3", not "3". The zero byte case gives its
// length of 5, since a string built from the bare literal would end at "ab".
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitFirstTest,
    ::testing::Values(SplitCase{"EmptyText", "", ',', TextIn::OwnVariable, "", ""},
                      SplitCase{"PortList", "1,3,4", ',', TextIn::OwnVariable, "1", "3,4"},
                      SplitCase{"LastPort", "4", ',', TextIn::OwnVariable, "4", ""},
                      SplitCase{"LongerHead", "12,3", ',', TextIn::OwnVariable, "12", "3"},
                      SplitCase{"LeadingSeparator", ",3,4", ',', TextIn::OwnVariable, "", "3,4"},
                      SplitCase{"TrailingSeparator", "4,", ',', TextIn::OwnVariable, "4", ""},
                      SplitCase{"SeparatorOnly", ",", ',', TextIn::OwnVariable, "", ""},
                      SplitCase{"DoubleSeparator", "1,,3", ',', TextIn::OwnVariable, "1", ",3"},
                      SplitCase{"OtherSeparator", "1,3;4", ';', TextIn::OwnVariable, "1,3", "4"},
                      SplitCase{"ZeroByteSeparator", std::string("ab\0cd", 5), '\0', TextIn::OwnVariable, "ab",
                                "cd"},
                      SplitCase{"TextIsRest", "1,3,4", ',', TextIn::RestVariable, "1", "3,4"},
                      SplitCase{"TextIsRestLeadingSeparator", ",3", ',', TextIn::RestVariable, "", "3"},
                      SplitCase{"TextIsRestNoSeparator", "4", ',', TextIn::RestVariable, "4", ""},
                      SplitCase{"TextIsHead", "1,3,4", ',', TextIn::HeadVariable, "1", "3,4"},
                      SplitCase{"TextIsHeadNoSeparator", "4", ',', TextIn::HeadVariable, "4", ""},
                      SplitCase{"TextIsHeadLeadingSeparator", ",3", ',', TextIn::HeadVariable, "", "3"}),
    [](const ::testing::TestParamInfo<SplitCase>& Info) { return std::string(Info.param.Name); });

// Taking the port list apart piece by piece, the way the port dialog does.
TEST(SplitFirst, RepeatedOnItsOwnRestYieldsEveryPiece) {
  std::string Ports = "1,3,4";
  std::string Head;
  std::string Pieces;
  // The rest goes "1,3,4", "3,4", "4", "". The last piece has no separator, so it leaves the rest
  // empty, and that ends the loop.
  while (!Ports.empty()) {
    SplitFirst(Ports, ',', Ports, Head);
    Pieces += "[" + Head + "]";
  }
  EXPECT_EQ(Pieces, "[1][3][4]");
}

}  // namespace
