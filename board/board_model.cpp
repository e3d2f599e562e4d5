#include "board/board_model.h"

#include <algorithm>
#include <utility>

#include "board/board_roles.h"

namespace {

// Second byte of a payload, after the device address.
constexpr std::uint8_t MuteCommand = 0x02;
constexpr std::uint8_t WriteCommand = 0x00;
constexpr std::size_t MutePayloadSize = 4;  // A, 02, 00, M
constexpr std::uint8_t MuteOn = 0x01;
constexpr std::uint8_t MuteOff = 0x00;
constexpr std::size_t WriteHeaderSize = 4;  // A, 00, NH, NL
constexpr std::size_t WordSize = 4;
constexpr std::uint16_t CoefficientValueAddress = 0x2000;
constexpr std::uint16_t CoefficientIndexAddress = 0x2020;
constexpr std::uint32_t CoefficientIndexBase = 0x100;  // the word 0x100 + i picks coefficient i
constexpr std::uint32_t CoefficientIndexLimit = 0x200;
// Bytes of a payload quoted in an error message.
constexpr std::size_t QuotedPayloadBytes = 12;

std::uint8_t ByteAt(const std::string& Payload, std::size_t Index) { return static_cast<std::uint8_t>(Payload[Index]); }

std::uint32_t WordAt(const std::string& Payload, std::size_t Index) {
  std::uint32_t Word = 0;
  for (std::size_t Byte = WordSize; Byte-- > 0;) Word = (Word << 8) | ByteAt(Payload, Index + Byte);
  return Word;
}

std::string Quote(const std::string& Payload) {
  std::string Text;
  const std::size_t Shown = std::min(Payload.size(), QuotedPayloadBytes);
  for (std::size_t i = 0; i < Shown; ++i) Text += (i ? " " : "") + HexByte(ByteAt(Payload, i)).substr(2);
  if (Payload.size() > Shown) Text += " ...";
  return Text;
}

std::string Hex16(std::uint16_t Value) {
  return "0x" + HexByte(static_cast<std::uint8_t>(Value >> 8)).substr(2) +
         HexByte(static_cast<std::uint8_t>(Value)).substr(2);
}

}  // namespace

TBoardModel::TBoardModel() : FDecoder(*this), FSampler(*this) {}

TBoardModel::~TBoardModel() = default;

void TBoardModel::Feed(std::string_view Bytes) { FDecoder.Feed(Bytes); }

void TBoardModel::Finish() { FDecoder.Finish(); }

void TBoardModel::OnCommandFrame(std::uint64_t Offset, const std::string& Payload) {
  ++FState.CommandFrames;
  std::string Error;
  std::optional<std::string> Description = ApplyCommand(Payload, Error);
  if (!Description) {
    AddError(Offset, "command frame of " + std::to_string(Payload.size()) + " bytes (" + Quote(Payload) +
                         ") fits no command: " + Error);
    return;
  }
  FState.Address = ByteAt(Payload, 0);
  if (FObserver) FObserver->OnFrame(Offset, *Description);
}

void TBoardModel::OnCodecFrame(std::uint64_t Offset, const std::string& LineStates) {
  ++FState.CodecFrames;
  FCodecWrites.clear();
  for (std::size_t i = 0; i < LineStates.size(); ++i)
    FSampler.Apply(static_cast<std::uint8_t>(LineStates[i]), Offset + 1 + i);
  if (FObserver)
    FObserver->OnFrame(Offset, "codec frame of " + std::to_string(LineStates.size()) + " line states:" +
                                   (FCodecWrites.empty() ? std::string(" no register write") : FCodecWrites));
}

void TBoardModel::OnStreamError(std::uint64_t Offset, const std::string& Message) { AddError(Offset, Message); }

void TBoardModel::OnRegisterWrite(std::uint64_t, int Codec, int Register, int Value) {
  FState.CodecRegisters[static_cast<std::size_t>(Codec)][Register] = Value;
  FCodecWrites += " codec " + std::to_string(Codec) + " R" + std::to_string(Register) + "=" +
                  board_roles::HexRegister(Value);
}

void TBoardModel::OnCodecError(std::uint64_t Offset, const std::string& Message) { AddError(Offset, Message); }

std::optional<std::string> TBoardModel::ApplyCommand(const std::string& Payload, std::string& Error) {
  if (Payload.size() < 2) {
    Error = "too short for any command";
    return std::nullopt;
  }
  switch (ByteAt(Payload, 1)) {
    case MuteCommand:
      return ApplyMute(Payload, Error);
    case WriteCommand:
      return ApplyWrite(Payload, Error);
    default:
      Error = "unknown command byte " + HexByte(ByteAt(Payload, 1)) + " (known: 00 write, 02 mute)";
      return std::nullopt;
  }
}

std::optional<std::string> TBoardModel::ApplyMute(const std::string& Payload, std::string& Error) {
  if (Payload.size() != MutePayloadSize || ByteAt(Payload, 2) != 0x00) {
    Error = "a mute payload is A, 02, 00, M";
    return std::nullopt;
  }
  const std::uint8_t M = ByteAt(Payload, 3);
  if (M != MuteOn && M != MuteOff) {
    Error = "mute byte " + HexByte(M) + " (01 mutes, 00 unmutes)";
    return std::nullopt;
  }
  FState.Muted = M == MuteOn;
  return std::string(M == MuteOn ? "mute on" : "mute off");
}

std::optional<std::string> TBoardModel::ApplyWrite(const std::string& Payload, std::string& Error) {
  if (Payload.size() < WriteHeaderSize || (Payload.size() - WriteHeaderSize) % WordSize != 0) {
    Error = "a write is A, 00, a 16-bit address, then 4 bytes per word";
    return std::nullopt;
  }
  const auto Address = static_cast<std::uint16_t>(ByteAt(Payload, 2) << 8 | ByteAt(Payload, 3));
  const std::size_t WordCount = (Payload.size() - WriteHeaderSize) / WordSize;
  if (Address == CoefficientValueAddress || Address == CoefficientIndexAddress) {
    if (WordCount != 1) {
      Error = "a write to " + Hex16(Address) + " carries one word, not " + std::to_string(WordCount);
      return std::nullopt;
    }
    const std::uint32_t Word = WordAt(Payload, WriteHeaderSize);
    if (Address == CoefficientIndexAddress) return ApplyCoefficientIndex(Word, Error);
    FState.CoefficientValue = static_cast<std::int32_t>(Word);
    return "coefficient value " + board_roles::Hex32(Word) + " (" + std::to_string(*FState.CoefficientValue) + ")";
  }
  if (WordCount > TBoardState::MaxProgramWords) {
    Error = "a program of " + std::to_string(WordCount) + " words is more than the " +
            std::to_string(TBoardState::MaxProgramWords) + " words kept";
    return std::nullopt;
  }
  TProgramImage Program;
  Program.Start = Address;
  Program.Words.reserve(WordCount);
  for (std::size_t i = 0; i < WordCount; ++i) Program.Words.push_back(WordAt(Payload, WriteHeaderSize + i * WordSize));
  FState.Program = std::move(Program);
  return "program load of " + std::to_string(WordCount) + " words from " + Hex16(Address);
}

std::optional<std::string> TBoardModel::ApplyCoefficientIndex(std::uint32_t Word, std::string& Error) {
  if (Word < CoefficientIndexBase || Word >= CoefficientIndexLimit) {
    Error = "the word at 0x2020 is 0x100 + a coefficient index, not " + board_roles::Hex32(Word);
    return std::nullopt;
  }
  if (!FState.CoefficientValue) {
    Error = "no coefficient value written to 0x2000 before this index";
    return std::nullopt;
  }
  const int Index = static_cast<int>(Word - CoefficientIndexBase);
  const std::int32_t Value = *FState.CoefficientValue;
  FState.Coefficients[Index] = Value;
  return "coefficient " + std::to_string(Index) + " (" + board_roles::CoefficientRole(Index) +
         ") := " + std::to_string(Value) + " (" + board_roles::Hex32(static_cast<std::uint32_t>(Value)) + ", " +
         board_roles::GainDbText(Value) + ")";
}

void TBoardModel::AddError(std::uint64_t Offset, const std::string& Message) {
  ++FState.ErrorCount;
  TBoardError Error{Offset, Message};
  if (FState.Errors.size() < TBoardState::MaxStoredErrors) FState.Errors.push_back(Error);
  if (FObserver) FObserver->OnError(Error);
}
