// libFuzzer target for velquor_ctl's script reading and command table: any
// bytes as a script are split into commands and each is checked; a command
// that passes sends its frames through the real link into a buffer. Every
// message must be one legible line (valid UTF-8, no control character, no
// character that reorders the line) of a bounded length, and every frame
// must start with the link's escape byte. Built by script/fuzz with
// clang over the ctl, mixer, link, codec, serial and platform sources.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/fuzz_require.h"
#include "ctl/command_source.h"
#include "ctl/command_table.h"
#include "link/fpga_com_base.h"
#include "link/fpga_velquor.h"
#include "tests/support/legible_check.h"

namespace {

// Far more than any message of a word shortened for a message needs.
constexpr std::size_t kMessageBytesMax = 4096;

void RequireMessage(const std::string& Message) {
  VELQUOR_FUZZ_REQUIRE(!Message.empty() && Message.size() <= kMessageBytesMax);
  VELQUOR_FUZZ_REQUIRE(velquor::test::IsLegibleLine(Message));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  const std::string_view Script(reinterpret_cast<const char*>(Data), Size);
  std::vector<TCommandText> Commands;
  std::string Error;
  if (!CommandsOfScript("fuzz.vq", Script, Commands, Error)) {
    RequireMessage(Error);
    return 0;
  }
  TFPGACOMBase ComBase;
  std::string Bytes;
  ComBase.SetRawWriter([&Bytes](const std::string& Piece) { Bytes += Piece; });
  TFPGAVelquor Processor(&ComBase);
  Processor.SetAddress(0xF1);
  for (const TCommandText& Command : Commands) {
    VELQUOR_FUZZ_REQUIRE(!Command.Words.empty());
    TCtlStep Step;
    std::string Why;
    if (!CheckCommand(Command, Step, Why)) {
      RequireMessage(Why);
      continue;
    }
    VELQUOR_FUZZ_REQUIRE(Step.Pause.count() >= 0 && Step.Pause.count() <= kWaitMsMax);
    Bytes.clear();
    if (Step.Frames) Step.Frames(Processor);
    // Every frame, command or codec, starts with the escape byte.
    VELQUOR_FUZZ_REQUIRE(Bytes.empty() || (Bytes.size() >= 3 && Bytes[0] == '\x1B'));
  }
  return 0;
}
