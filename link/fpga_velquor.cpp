/*
 * Builds the command payloads and sends them through the framing of TFPGADevice. Mute and
 * coefficient writes open and close their own frames. A program load is one frame spread over
 * calls: BeginProgram, ProgramWord for each word, EndProgram. No other command may go out in
 * between, as its start marker would fall inside the open frame.
 */
#include "link/fpga_velquor.h"

#include "codec/codec_interface.h"

namespace {

// Second payload byte: 00 opens a write of words at a 16-bit address,
// 02 the mute command.
constexpr char kWriteWords = 0x00;
constexpr char kMuteCommand = 0x02;
constexpr std::uint16_t kCoefficientValueAddress = 0x2000;
constexpr std::uint16_t kCoefficientIndexAddress = 0x2020;
// The index word reads 0x100 + index: bytes I, 01, 00, 00.
constexpr std::uint32_t kCoefficientIndexBase = 0x100;

// The start address goes high byte first, unlike the data words: 0x1234 gives 12, 34.
std::string WordsHeader(std::uint8_t address, std::uint16_t start) {
  return {static_cast<char>(address), kWriteWords, static_cast<char>(start >> 8), static_cast<char>(start & 0xFF)};
}

}  // namespace

void TFPGAVelquor::InitCodecs() {
  std::string sequence;
  BuildCodec0Setup(sequence);
  SendCodecSequence(sequence);
  BuildCodec1Setup(sequence);
  SendCodecSequence(sequence);
}

void TFPGAVelquor::SetMute(bool Muted) {
  const std::string payload{static_cast<char>(FAddress), kMuteCommand, 0x00, static_cast<char>(Muted ? 1 : 0)};
  BeginFrame();
  SendData(payload);
  EndFrame();
}

void TFPGAVelquor::WriteCoefficient(int Index, std::int32_t Value) {
  std::string value = WordsHeader(FAddress, kCoefficientValueAddress);
  AppendLongLE(value, static_cast<std::uint32_t>(Value));
  BeginFrame();
  SendData(value);
  EndFrame();

  std::string index = WordsHeader(FAddress, kCoefficientIndexAddress);
  // Only the low byte of Index is kept: 0x105 would go out as 05 01 00 00, just like index 5.
  AppendLongLE(index, kCoefficientIndexBase | (static_cast<std::uint32_t>(Index) & 0xFF));
  BeginFrame();
  SendData(index);
  EndFrame();
}

void TFPGAVelquor::BeginProgram(std::uint16_t StartAddress) {
  BeginFrame();
  SendData(WordsHeader(FAddress, StartAddress));
}

void TFPGAVelquor::ProgramWord(std::uint32_t Value) {
  std::string word;
  AppendLongLE(word, Value);
  SendData(word);
}

void TFPGAVelquor::EndProgram() { EndFrame(); }
