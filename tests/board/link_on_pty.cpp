#include "tests/board/link_on_pty.h"

namespace velquor::test {

namespace {
constexpr int PollMs = 10;
}  // namespace

LinkOnPty::LinkOnPty() {
  FConnected = FComBase.Connect(1);
  FProcessor.SetAddress(BoardAddress);
  StartReader();
}

LinkOnPty::~LinkOnPty() { StopReader(); }

void LinkOnPty::StartReader() {
  FStop = false;
  FReader = std::thread([this] { Drain(); });
}

void LinkOnPty::StopReader() {
  FStop = true;
  FReader.join();
}

void LinkOnPty::Drain() {
  while (!FStop) FArrived += FBoard.ReadUntilQuiet(PollMs, PollMs);
}

std::string LinkOnPty::Take() {
  // The link's writes are done when its calls return; the reader stops so
  // that what the kernel still holds of them is read in order after its own.
  StopReader();
  FArrived += FBoard.ReadAllWritten();
  std::string Taken;
  Taken.swap(FArrived);
  StartReader();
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
