// The fuzzer's seed corpus (tests/board/fuzz_seeds/) is what the real link
// sends: this test rebuilds every seed through a real pseudo-terminal and
// compares it with the file. Run it with VELQUOR_WRITE_FUZZ_SEEDS=1 to
// write the files anew after the link has changed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>

#include "board/board_model.h"
#include "tests/board/link_on_pty.h"

using namespace velquor::test;

namespace {

struct Seed {
  const char* File;
  std::function<std::string(LinkOnPty&)> Make;
  bool Faulty;  // holds grammar errors on purpose
};

std::string Sent(LinkOnPty& Link, const std::function<void(TFPGAVelquor&)>& Operations) {
  Operations(Link.Processor());
  return Link.Take();
}

const Seed Seeds[] = {
    {"start_up.bin", [](LinkOnPty& L) { return Sent(L, SendStartUp); }, false},
    {"codecs.bin", [](LinkOnPty& L) { return Sent(L, [](TFPGAVelquor& P) { P.InitCodecs(); }); }, false},
    {"mute.bin",
     [](LinkOnPty& L) {
       return Sent(L, [](TFPGAVelquor& P) {
         P.SetMute(true);
         P.SetMute(false);
       });
     },
     false},
    {"coefficient_escapes.bin",
     [](LinkOnPty& L) {
       return Sent(L, [](TFPGAVelquor& P) {
         P.WriteCoefficient(27, 0x1B1B011B);
         P.WriteCoefficient(0x1FF, -1);
       });
     },
     false},
    {"program_escapes.bin",
     [](LinkOnPty& L) {
       return Sent(L, [](TFPGAVelquor& P) {
         P.BeginProgram(0x1B1B);
         for (std::uint32_t Word : {0x1B1B1B1Bu, 0x011B0001u, 0x00000000u, 0x8C1B0401u}) P.ProgramWord(Word);
         P.EndProgram();
       });
     },
     false},
    {"start_up_with_faults.bin",
     [](LinkOnPty& L) {
       const std::string Codecs = Sent(L, [](TFPGAVelquor& P) { P.InitCodecs(); });
       const std::string Program = Sent(L, [](TFPGAVelquor& P) {
         P.BeginProgram(0);
         for (std::uint32_t Word : StartUpValues::Program) P.ProgramWord(Word);
         P.EndProgram();
       });
       const std::string Rest = Sent(L, [](TFPGAVelquor& P) {
         for (int Index = 0; Index < 12; ++Index) P.WriteCoefficient(Index, StartUpValues::Coefficients[Index]);
         P.SetMute(true);
       });
       // A stray byte, a program cut off before its end, a bad line state,
       // and a frame cut off by the end of the capture.
       return Codecs + "\x55" + Program.substr(0, Program.size() - 2) + Rest + "\x1B\x8C\x90\x04" + Rest.substr(0, 5);
     },
     true},
};

std::string ReadFile(const std::string& Path) {
  std::ifstream In(Path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
}

TEST(FuzzSeeds, AreWhatTheLinkSends) {
  const bool Write = std::getenv("VELQUOR_WRITE_FUZZ_SEEDS") != nullptr;
  for (const Seed& S : Seeds) {
    SCOPED_TRACE(S.File);
    LinkOnPty Link;
    ASSERT_TRUE(Link.Connected());
    const std::string Bytes = S.Make(Link);
    const std::string Path = std::string(VELQUOR_FUZZ_SEEDS_DIR) + "/" + S.File;
    if (Write) std::ofstream(Path, std::ios::binary).write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
    EXPECT_EQ(ReadFile(Path), Bytes) << "run with VELQUOR_WRITE_FUZZ_SEEDS=1 to write the seeds anew";

    TBoardModel Model;
    Model.Feed(Bytes);
    Model.Finish();
    EXPECT_GT(Model.State().CommandFrames + Model.State().CodecFrames, 0u);
    EXPECT_EQ(Model.State().ErrorCount > 0, S.Faulty);
  }
}

}  // namespace
