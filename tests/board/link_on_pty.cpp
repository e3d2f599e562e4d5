#include "tests/board/link_on_pty.h"

#include <chrono>

namespace velquor::test {

namespace {
constexpr int PollMs = 10;
constexpr auto QuietTime = std::chrono::milliseconds(150);
}  // namespace

LinkOnPty::LinkOnPty() {
  FConnected = FComBase.Connect(1);
  FProcessor.SetAddress(BoardAddress);
  FReader = std::thread([this] { Drain(); });
}

LinkOnPty::~LinkOnPty() {
  FStop = true;
  FReader.join();
}

void LinkOnPty::Drain() {
  while (!FStop) {
    const std::string Got = FBoard.ReadUntilQuiet(PollMs, PollMs);
    if (Got.empty()) continue;
    std::lock_guard<std::mutex> Guard(FLock);
    FArrived += Got;
    FArrivedCount += Got.size();
  }
}

std::string LinkOnPty::Take() {
  // The link's writes are done when its calls return; wait until the kernel
  // has handed everything to the reader, which shows as a quiet count.
  std::uint64_t Seen = FArrivedCount;
  auto QuietSince = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - QuietSince < QuietTime) {
    std::this_thread::sleep_for(std::chrono::milliseconds(PollMs));
    if (FArrivedCount != Seen) {
      Seen = FArrivedCount;
      QuietSince = std::chrono::steady_clock::now();
    }
  }
  std::lock_guard<std::mutex> Guard(FLock);
  std::string Taken;
  Taken.swap(FArrived);
  return Taken;
}

void SendStartUp(TFPGAVelquor& Processor) {
  Processor.InitCodecs();
  Processor.BeginProgram(0);
  for (std::uint32_t Word : StartUpValues::Program) Processor.ProgramWord(Word);
  Processor.EndProgram();
  for (int Index = 0; Index < 12; ++Index) Processor.WriteCoefficient(Index, StartUpValues::Coefficients[Index]);
  Processor.SetMute(true);
}

}  // namespace velquor::test
