#include "board/vcd_writer.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "board/board_roles.h"
#include "board/codec_sampler.h"
#include "board/stream_bytes.h"
#include "board/text_format.h"
#include "velquor_version.h"

namespace {

// The signals, in the order of the header.
enum TSignal : int {
  Txd, ByteValue, Sclk, Sdin, Cs0, Cs1, FrameSpan, ErrorMark, Mute, FirstCoefficient,
  FirstCodecWord = FirstCoefficient + board_roles::CoefficientCount,
  FirstRegister = FirstCodecWord + TCodecSampler::CodecCount,
};
// The registers the mixer sets, each a signal of its own per codec.
constexpr int Registers[] = {15, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
constexpr int RegisterCount = static_cast<int>(std::size(Registers));
constexpr int SignalCount = FirstRegister + TCodecSampler::CodecCount * RegisterCount;

constexpr std::uint8_t ClockLine = 0x1;
constexpr std::uint8_t DataLine = 0x2;
constexpr std::uint8_t SelectLine[TCodecSampler::CodecCount] = {0x4, 0x8};
constexpr std::uint8_t IdleLines = 0xC;
constexpr std::uint8_t LineMask = 0xF;
constexpr std::uint64_t Unknown = ~std::uint64_t{0};  // written as x
constexpr int StopBit = LineBitsPerByte - 1;
constexpr std::size_t WriteThreshold = std::size_t{1} << 20;
// The dump begins with the line idle for a byte's time, so that the first
// byte's start bit is an edge a reader sees.
constexpr double LeadInNs = LineByteNs;

struct TSignalSpec {
  const char* Scope;
  std::string Name;
};

// A name a waveform viewer takes: letters, digits and underscores.
std::string VcdName(std::string_view Words) {
  std::string Name;
  for (const char Character : Words) {
    const bool Plain = (Character >= 'a' && Character <= 'z') || (Character >= 'A' && Character <= 'Z') ||
                       (Character >= '0' && Character <= '9');
    if (Plain) {
      Name += Character;
    } else if (!Name.empty() && Name.back() != '_') {
      Name += '_';
    }
  }
  while (!Name.empty() && Name.back() == '_') Name.pop_back();
  return Name;
}

TSignalSpec SpecOf(int Signal) {
  switch (Signal) {
    case Txd: return {"serial", "TXD"};
    case ByteValue: return {"serial", "byte"};
    case Sclk: return {"codec_lines", "SCLK"};
    case Sdin: return {"codec_lines", "SDIN"};
    case Cs0: return {"codec_lines", "CS0"};
    case Cs1: return {"codec_lines", "CS1"};
    case FrameSpan: return {"decoded", "frame"};
    case ErrorMark: return {"decoded", "error"};
    case Mute: return {"decoded", "mute"};
    default: break;
  }
  // Names built by appending: GCC 12 warns falsely on chains of + here.
  std::string Name;
  if (Signal < FirstCodecWord) {
    const int Index = Signal - FirstCoefficient;
    Name.append("coefficient_").append(std::to_string(Index)).append("_").append(VcdName(board_roles::CoefficientRole(Index)));
    return {"decoded", Name};
  }
  if (Signal < FirstRegister) {
    Name.append("codec").append(std::to_string(Signal - FirstCodecWord)).append("_word");
    return {"decoded", Name};
  }
  const int Codec = (Signal - FirstRegister) / RegisterCount;
  const int Register = Registers[(Signal - FirstRegister) % RegisterCount];
  Name.append("R").append(std::to_string(Register)).append("_").append(VcdName(board_roles::RegisterRole(Register)));
  return {Codec == 0 ? "codec0" : "codec1", Name};
}

// The lines, frame, error and mute are one bit each; the rest are numbers.
constexpr bool IsBit(int Signal) { return Signal != ByteValue && Signal <= Mute; }

// The signal's short code in the file: printable characters from '!' on.
void AppendCode(std::string& Text, int Signal) {
  constexpr int First = '!';
  constexpr int Digits = '~' - '!' + 1;
  do {
    Text += static_cast<char>(First + Signal % Digits);
    Signal /= Digits;
  } while (Signal > 0);
}

int RegisterSignal(int Codec, int Register) {
  for (int i = 0; i < RegisterCount; ++i)
    if (Registers[i] == Register) return FirstRegister + Codec * RegisterCount + i;
  return -1;
}

}  // namespace

// The writer's own codec sampler, fed the line states of each codec frame.
class TVcdWriter::TSampler : public TCodecListener {
public:
  explicit TSampler(TVcdWriter& Writer) : FWriter(Writer), FSampler(*this) {}
  void Apply(std::uint8_t LineState, std::uint64_t Offset) { FSampler.Apply(LineState, Offset); }
  void OnRegisterWrite(std::uint64_t Offset, int Codec, int Register, int Value) override {
    FWriter.OnRegisterWrite(Offset, Codec, Register, Value);
  }
  void OnCodecError(std::uint64_t, const std::string&) override {}  // the model tells them

private:
  TVcdWriter& FWriter;
  TCodecSampler FSampler;
};

TVcdWriter::TVcdWriter(TSink Sink, TTimeOf TimeOf, std::uint64_t FirstOffset, const std::string& Comment)
    : FSink(std::move(Sink)), FTimeOf(std::move(TimeOf)), FFirst(FirstOffset), FSampler(std::make_unique<TSampler>(*this)),
      FLines(IdleLines) {
  FModel.SetObserver(this);
  WriteHeader(Comment);
}

TVcdWriter::~TVcdWriter() = default;

double TVcdWriter::Ns(std::uint64_t Offset) const { return FTimeOf(FFirst + Offset) + LeadInNs; }

std::int64_t TVcdWriter::TimeAt(std::uint64_t Offset) const { return std::llround(Ns(Offset)); }

void TVcdWriter::WriteHeader(const std::string& Comment) {
  FText += "$version velquor_board ";
  FText += VELQUOR_VERSION;
  FText += " $end\n$comment ";
  FText += Comment;
  FText += " $end\n$timescale 1ns $end\n";
  const char* Scope = nullptr;
  for (int Signal = 0; Signal < SignalCount; ++Signal) {
    const TSignalSpec Spec = SpecOf(Signal);
    if (!Scope || std::string_view(Scope) != Spec.Scope) {
      if (Scope) FText += "$upscope $end\n";
      FText += "$scope module ";
      FText += Spec.Scope;
      FText += " $end\n";
      Scope = Spec.Scope;
    }
    // A value of several bits is a real (shown as its number), which sigrok
    // 0.5 reads past, where it stops at the first bit vector.
    FText += IsBit(Signal) ? "$var wire 1 " : "$var real 64 ";
    AppendCode(FText, Signal);
    FText += " " + Spec.Name + " $end\n";
  }
  FText += "$upscope $end\n$enddefinitions $end\n";
  FLastTime = std::llround(Ns(0) - LeadInNs);
  FText += '#';
  text_format::AppendDecimal(FText, static_cast<std::uint64_t>(std::max<std::int64_t>(FLastTime, 0)));
  FText += "\n$dumpvars\n";
  const auto Initial = [&](int Signal, std::uint64_t Value) {
    const TEvent Event{FLastTime, Signal, Value};
    WriteEvent(Event);
  };
  Initial(Txd, 1);
  Initial(Sclk, 0);
  Initial(Sdin, 0);
  Initial(Cs0, 1);
  Initial(Cs1, 1);
  Initial(FrameSpan, 0);
  Initial(ErrorMark, 0);
  Initial(Mute, Unknown);  // the values stay unset until they are written
  FText += "$end\n";
}

void TVcdWriter::WriteEvent(const TEvent& Event) {
  if (Event.Time > FLastTime) {
    FLastTime = Event.Time;
    FText += '#';
    text_format::AppendDecimal(FText, static_cast<std::uint64_t>(Event.Time));
    FText += '\n';
  }
  if (IsBit(Event.Signal)) {
    FText += Event.Value == Unknown ? 'x' : Event.Value ? '1' : '0';
  } else {
    FText += 'r';
    text_format::AppendDecimal(FText, Event.Value);
    FText += ' ';
  }
  AppendCode(FText, Event.Signal);
  FText += '\n';
}

void TVcdWriter::Emit() {
  if (FText.empty()) return;
  if (!FFailed && !FSink(FText)) FFailed = true;
  FText.clear();
}

void TVcdWriter::AddByteEvents(std::uint64_t Offset, std::uint8_t Byte, std::vector<TEvent>& Events) const {
  // The start bit, the data bits least significant first, the stop bit; a
  // level is written only where it changes.
  const double Start = Ns(Offset);
  const auto At = [&](int Bit) { return std::llround(Start + Bit * LineBitNs); };
  Events.push_back({At(0), Txd, 0});
  Events.push_back({At(0), ByteValue, Byte});
  int Level = 0;
  for (int Bit = 0; Bit < 8; ++Bit) {
    const int Next = (Byte >> Bit) & 1;
    if (Next != Level) Events.push_back({At(1 + Bit), Txd, static_cast<std::uint64_t>(Next)});
    Level = Next;
  }
  if (Level != 1) Events.push_back({At(StopBit), Txd, 1});
}

void TVcdWriter::Feed(std::string_view Bytes) {
  FPending.append(Bytes.data(), Bytes.size());
  FModel.Feed(Bytes);
  FlushBefore(FModel.SettledOffset());
}

bool TVcdWriter::Finish() {
  FModel.Finish();
  FlushBefore(FPendingOffset + FPending.size());
  // Events after the last byte (an error mark's end).
  std::stable_sort(FDecoded.begin(), FDecoded.end(), [](const TEvent& A, const TEvent& B) { return A.Time < B.Time; });
  for (const TEvent& Event : FDecoded) WriteEvent(Event);
  FDecoded.clear();
  // The dump goes on a byte's time past the last byte, so that a reader
  // sees that byte's stop bit end.
  const std::int64_t End = std::max(FLastTime, TimeAt(FPendingOffset)) + std::llround(LineByteNs);
  FText += '#';
  text_format::AppendDecimal(FText, static_cast<std::uint64_t>(End));
  FText += '\n';
  FLastTime = End;
  Emit();
  return !FFailed;
}

void TVcdWriter::FlushBefore(std::uint64_t Offset) {
  if (Offset < FPendingOffset) return;
  FBatch.clear();
  for (std::uint64_t At = FPendingOffset; At < Offset; ++At)
    AddByteEvents(At, static_cast<std::uint8_t>(FPending[static_cast<std::size_t>(At - FPendingOffset)]), FBatch);
  // Decoded events up to the next byte's start go now; later ones (the end
  // of a mark) wait for the bytes they fall among.
  const std::int64_t Horizon = TimeAt(Offset);
  auto Later = std::stable_partition(FDecoded.begin(), FDecoded.end(), [&](const TEvent& Event) { return Event.Time <= Horizon; });
  // The bytes' events are in time order already; the decoded ones are
  // sorted apart and merged in, the bytes' first at equal times.
  const auto Earlier = [](const TEvent& A, const TEvent& B) { return A.Time < B.Time; };
  std::stable_sort(FDecoded.begin(), Later, Earlier);
  const std::ptrdiff_t Bytes = static_cast<std::ptrdiff_t>(FBatch.size());
  FBatch.insert(FBatch.end(), FDecoded.begin(), Later);
  FDecoded.erase(FDecoded.begin(), Later);
  std::inplace_merge(FBatch.begin(), FBatch.begin() + Bytes, FBatch.end(), Earlier);
  for (const TEvent& Event : FBatch) {
    WriteEvent(Event);
    if (FText.size() >= WriteThreshold) Emit();
  }
  FPending.erase(0, static_cast<std::size_t>(Offset - FPendingOffset));
  FPendingOffset = Offset;
}

void TVcdWriter::OnFrame(std::uint64_t Offset, const std::string&) {
  const TFrameFacts& Facts = FModel.ToldFrame();
  const std::uint64_t Last = Offset + Facts.Length - 1;
  FDecoded.push_back({TimeAt(Offset), FrameSpan, 1});
  FDecoded.push_back({std::llround(Ns(Last) + StopBit * LineBitNs), FrameSpan, 0});
  // What the frame did takes effect once its last byte has come.
  const std::int64_t Done = TimeAt(Last + 1);
  switch (Facts.Kind) {
    case TFrameFacts::TKind::Mute:
      FDecoded.push_back({Done, Mute, Facts.MuteOn ? 1u : 0u});
      break;
    case TFrameFacts::TKind::Coefficient:
      if (Facts.ValueKnown && Facts.Index >= 0 && Facts.Index < board_roles::CoefficientCount)
        FDecoded.push_back({Done, FirstCoefficient + Facts.Index, static_cast<std::uint32_t>(Facts.Value)});
      break;
    case TFrameFacts::TKind::Codec:
      if (Offset < FPendingOffset) break;  // cannot be: frames are told once their bytes are held
      for (std::uint64_t State = Offset + 1; State < Last; ++State)
        OnLineState(State, static_cast<std::uint8_t>(FPending[static_cast<std::size_t>(State - FPendingOffset)]) & LineMask);
      break;
    default:
      break;
  }
}

void TVcdWriter::OnLineState(std::uint64_t Offset, std::uint8_t Lines) {
  // The board sets the lines once the state's byte has come.
  const std::int64_t Time = TimeAt(Offset + 1);
  const std::uint8_t Changed = Lines ^ FLines;
  if (Changed & ClockLine) FDecoded.push_back({Time, Sclk, (Lines & ClockLine) ? 1u : 0u});
  if (Changed & DataLine) FDecoded.push_back({Time, Sdin, (Lines & DataLine) ? 1u : 0u});
  for (int Codec = 0; Codec < TCodecSampler::CodecCount; ++Codec)
    if (Changed & SelectLine[Codec]) FDecoded.push_back({Time, Cs0 + Codec, (Lines & SelectLine[Codec]) ? 1u : 0u});
  FLines = Lines;
  FSampler->Apply(Lines, Offset);
}

void TVcdWriter::OnRegisterWrite(std::uint64_t Offset, int Codec, int Register, int Value) {
  const std::int64_t Time = TimeAt(Offset + 1);
  const int Word = Register << TCodecSampler::RegisterShift | Value;
  if (FWords.size() < MaxKeptWords) FWords.emplace_back(Codec, Word);
  FDecoded.push_back({Time, FirstCodecWord + Codec, static_cast<std::uint64_t>(Word)});
  if (const int Signal = RegisterSignal(Codec, Register); Signal >= 0)
    FDecoded.push_back({Time, Signal, static_cast<std::uint64_t>(Value)});
}

void TVcdWriter::OnError(const TBoardError& Error) {
  const std::int64_t Time = TimeAt(Error.Offset);
  FDecoded.push_back({Time, ErrorMark, 1});
  FDecoded.push_back({std::llround(Ns(Error.Offset) + LineBitNs), ErrorMark, 0});
}
