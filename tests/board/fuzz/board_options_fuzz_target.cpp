// libFuzzer target for the board's command line: the input, split at zero
// bytes into arguments, is parsed as velquor_board's options. A refusal must
// be one legible line on standard error (exit 2) and nothing on standard
// output; options that are taken must fit together as the usage says. Built
// by script/fuzz with clang over the board's option and platform sources.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/fuzz_require.h"
#include "board/board_options.h"
#include "tests/support/legible_check.h"

namespace {

constexpr std::size_t kArgumentsMax = 16;

// A stream into memory, read back whole.
struct TMemoryStream {
  char* Text = nullptr;
  std::size_t Size = 0;
  std::FILE* File = open_memstream(&Text, &Size);
  ~TMemoryStream() {
    if (File) std::fclose(File);
    std::free(Text);
  }
  std::string Read() {
    std::fflush(File);
    return std::string(Text ? Text : "", Size);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  std::vector<std::string> Arguments{"velquor_board"};
  std::string Argument;
  for (std::size_t At = 0; At < Size && Arguments.size() < kArgumentsMax; ++At) {
    if (Data[At] == 0) {
      Arguments.push_back(Argument);
      Argument.clear();
    } else {
      Argument.push_back(static_cast<char>(Data[At]));
    }
  }
  if (!Argument.empty() && Arguments.size() < kArgumentsMax) Arguments.push_back(Argument);
  std::vector<const char*> Argv;
  for (const std::string& Each : Arguments) Argv.push_back(Each.c_str());
  Argv.push_back(nullptr);

  TMemoryStream Out, Err;
  VELQUOR_FUZZ_REQUIRE(Out.File && Err.File);
  TBoardOptions Options;
  int Exit = -1;
  const bool Run = ParseBoardOptions(static_cast<int>(Arguments.size()), Argv.data(), Options, Exit, Out.File, Err.File);
  const std::string Said = Err.Read();
  if (Run) {
    VELQUOR_FUZZ_REQUIRE(Said.empty() && Out.Read().empty());
    VELQUOR_FUZZ_REQUIRE(!(Options.Decoding() && Options.Tapping()));
    VELQUOR_FUZZ_REQUIRE(Options.RecordReplyPath.empty() || Options.Tapping());
    VELQUOR_FUZZ_REQUIRE(!Options.Force || !Options.RecordPath.empty() || !Options.RecordReplyPath.empty());
  } else if (Exit == BoardExitUsage) {
    VELQUOR_FUZZ_REQUIRE(Out.Read().empty());
    VELQUOR_FUZZ_REQUIRE(Said.size() > 1 && Said.back() == '\n' && Said.find('\n') == Said.size() - 1);
    VELQUOR_FUZZ_REQUIRE(velquor::test::IsLegibleLine(std::string_view(Said).substr(0, Said.size() - 1)));
  } else {
    VELQUOR_FUZZ_REQUIRE(Exit == BoardExitClean && Said.empty() && !Out.Read().empty());  // --help or --version
  }
  return 0;
}
