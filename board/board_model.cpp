/*
 * Applies a mixer's byte stream to a model of the board: mute, coefficients, program image and
 * codec registers. Feed hands the bytes to the decoder, which reports whole frames back through
 * the On... methods. A command frame is checked and applied by the Apply... methods, which
 * describe the outcome in an effect or a fault; codec line states go through the sampler, which
 * reports register writes and errors back in turn. Texts are made from these only when an observer
 * or an error list takes them. The state is updated before the observer is told of a frame.
 */
#include "board/board_model.h"

#include <algorithm>

#include "board/board_roles.h"
#include "board/text_format.h"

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
constexpr std::uint64_t CommandMarkerBytes = 4;  // 1B 00 before the payload, 1B 01 after it
constexpr std::uint64_t CodecMarkerBytes = 2;    // 1B before the line states, 04 after them
constexpr char EscapedByte = 0x1B;               // doubled on the wire

// The bytes a command frame took on the wire: its markers, and its payload
// with every 1B doubled.
std::uint64_t CommandWireLength(std::string_view Payload) {
  // A four-byte mute payload without a 1B took 8 bytes on the wire; one 1B in it makes that 9.
  return CommandMarkerBytes + Payload.size() +
         static_cast<std::uint64_t>(std::count(Payload.begin(), Payload.end(), EscapedByte));
}

// A char may be signed, so without the cast a byte of 0x80 or more could turn negative and spoil
// comparisons and shifts.
std::uint8_t ByteAt(std::string_view Payload, std::size_t Index) { return static_cast<std::uint8_t>(Payload[Index]); }

// The word at Index, least significant byte first.
std::uint32_t WordAt(std::string_view Payload, std::size_t Index) {
  // The bytes 00 00 00 01 give 0x01000000, which is 1.0 in the gain law's 8.24 format. The caller
  // makes sure that four bytes are there from Index on.
  return static_cast<std::uint32_t>(ByteAt(Payload, Index)) | static_cast<std::uint32_t>(ByteAt(Payload, Index + 1)) << 8 |
         static_cast<std::uint32_t>(ByteAt(Payload, Index + 2)) << 16 |
         static_cast<std::uint32_t>(ByteAt(Payload, Index + 3)) << 24;
}

std::string Quote(std::string_view Payload) {
  std::string Text;
  // Keeps the message short for a long payload: of 20 bytes the first 12 are shown, then " ...".
  const std::size_t Shown = std::min(Payload.size(), QuotedPayloadBytes);
  for (std::size_t i = 0; i < Shown; ++i) {
    if (i > 0) Text += ' ';
    text_format::AppendHex(Text, ByteAt(Payload, i), 2);
  }
  if (Payload.size() > Shown) Text += " ...";
  return Text;
}

std::string Hex16(std::uint16_t Value) {
  std::string Text = "0x";
  text_format::AppendHex(Text, Value, 4);
  return Text;
}

}  // namespace

// What an understood command frame did, filled in by the Apply... methods and put into words
// later. Kind decides which of the other fields mean something; the rest keep their defaults.
struct TBoardModel::TCommandEffect {
  enum class TKind { Mute, CoefficientValue, Coefficient, ProgramLoad, UnknownValue };
  // Where the frame differs from what the mixer sends, though the processor
  // applies it.
  enum class TWarning { None, IndexWithoutValue, ValueAfterValue };
  TKind Kind = TKind::Mute;
  TWarning Warning = TWarning::None;
  std::int32_t Replaced = 0; // the value a value frame replaced, never taken
  bool MuteOn = false;
  int Index = 0;             // of the coefficient stored
  std::int32_t Value = 0;    // the coefficient value written or stored
  std::size_t WordCount = 0; // of the program loaded, from Start
  std::uint16_t Start = 0;

  // Appends what the frame did to Text: the trace line's description.
  void AppendText(std::string& Text) const {
    using text_format::AppendDecimal;
    using text_format::AppendSigned;
    switch (Kind) {
      case TKind::Mute:
        Text += MuteOn ? "mute on" : "mute off";
        return;
      case TKind::CoefficientValue:
        Text += "coefficient value ";
        board_roles::AppendHex32(Text, static_cast<std::uint32_t>(Value));
        Text += " (";
        AppendSigned(Text, Value);
        Text += ')';
        return;
      case TKind::Coefficient:
        AppendCoefficientTarget(Text);
        AppendSigned(Text, Value);
        Text += " (";
        board_roles::AppendHex32(Text, static_cast<std::uint32_t>(Value));
        Text += ", ";
        board_roles::AppendGainDb(Text, Value);
        Text += ')';
        return;
      case TKind::ProgramLoad:
        Text += "program load of ";
        AppendDecimal(Text, WordCount);
        Text += " words from ";
        Text += Hex16(Start);
        return;
      case TKind::UnknownValue:
        AppendCoefficientTarget(Text);
        Text += "the value held at 0x2000, never written since the board started (not known here)";
        return;
    }
  }

  // "coefficient 3 (channel 4 gain) := ".
  void AppendCoefficientTarget(std::string& Text) const {
    Text += "coefficient ";
    text_format::AppendDecimal(Text, static_cast<std::uint64_t>(Index));
    Text += " (";
    Text += board_roles::CoefficientRole(Index);
    Text += ") := ";
  }

  std::string WarningText() const {
    switch (Warning) {
      case TWarning::None:
        break;
      case TWarning::IndexWithoutValue: {
        const std::string Opening =
            "index frame with no value frame before it: coefficient " + std::to_string(Index) +
            " takes the value held at 0x2000";
        // After a value frame and the index words 0x103 and 0x104, the second index frame has no
        // value of its own: coefficient 4 takes the value that coefficient 3 took, hence "again".
        // The other wording is for a stream in which no value frame has come at all.
        return Kind == TKind::UnknownValue
                   ? Opening + ", which no frame has written"
                   : Opening + " again, " + board_roles::Hex32(static_cast<std::uint32_t>(Value));
      }
      case TWarning::ValueAfterValue:
        return "two value frames in a row: the value " + board_roles::Hex32(static_cast<std::uint32_t>(Replaced)) +
               " before this one went to no coefficient";
    }
    return {};
  }
};

// Why a command frame was refused. It is filled in just before an Apply... method returns false,
// and Kind decides which of the other fields Text uses.
struct TBoardModel::TCommandFault {
  enum class TKind {
    TooShort, UnknownCommand,     // any command
    MuteShape, MuteByte,          // mute
    WriteShape, WordCount,        // any write
    ProgramTooLong,               // program load
    IndexWord,                    // coefficient index at 0x2020
  };
  TKind Kind = TKind::TooShort;
  std::uint8_t Byte = 0;      // the unknown command byte, or the mute byte
  std::uint16_t Address = 0;  // written with the wrong word count
  std::size_t WordCount = 0;
  std::uint32_t Word = 0;     // the word at 0x2020 that picks no coefficient

  std::string Text() const {
    switch (Kind) {
      case TKind::TooShort:
        return "too short for any command";
      case TKind::UnknownCommand:
        return "unknown command byte " + HexByte(Byte) + " (known: 00 write, 02 mute)";
      case TKind::MuteShape:
        return "a mute payload is A, 02, 00, M";
      case TKind::MuteByte:
        return "mute byte " + HexByte(Byte) + " (01 mutes, 00 unmutes)";
      case TKind::WriteShape:
        return "a write is A, 00, a 16-bit address, then 4 bytes per word";
      case TKind::WordCount:
        return "a write to " + Hex16(Address) + " carries one word, not " + std::to_string(WordCount);
      case TKind::ProgramTooLong:
        return "a program of " + std::to_string(WordCount) + " words is more than the " +
               std::to_string(TBoardState::MaxProgramWords) + " words kept";
      case TKind::IndexWord:
        return "the word at 0x2020 is 0x100 + a coefficient index, not " + board_roles::Hex32(Word);
    }
    return {};
  }
};

TBoardModel::TBoardModel() : FDecoder(*this), FSampler(*this) {
  // The end iterator marks an entry not looked up yet. A map's insertions leave its iterators
  // valid, but clearing or replacing the maps in FState would leave the kept ones dangling, so
  // these arrays would then have to be filled anew.
  FCoefficientEntries.fill(FState.Coefficients.end());
  for (std::size_t Codec = 0; Codec < FRegisterEntries.size(); ++Codec)
    FRegisterEntries[Codec].fill(FState.CodecRegisters[Codec].end());
}

TBoardModel::~TBoardModel() = default;

// A Count of 0 turns the recent list off and empties it. Lowering the limit drops the oldest
// errors at once, which RecordError relies on when it compares the size with the limit.
void TBoardModel::KeepRecentErrors(std::size_t Count) {
  FRecentErrorLimit = Count;
  while (FState.RecentErrors.size() > Count) FState.RecentErrors.pop_front();
}

void TBoardModel::Feed(std::string_view Bytes) { FDecoder.Feed(Bytes); }

void TBoardModel::Finish() { FDecoder.Finish(); }

// The frame is counted before any check, so ignored and refused ones are in CommandFrames too. An
// empty payload has no address to compare; it passes on to ApplyCommand, which refuses it as too
// short.
void TBoardModel::OnCommandFrame(std::uint64_t Offset, std::string_view Payload) {
  // Most of the stream is these frames, understood and told to no one: the
  // texts are made apart, so that this path stays short.
  ++FState.CommandFrames;
  if (!Payload.empty() && ByteAt(Payload, 0) != ProcessorAddress) [[unlikely]] {
    ReportIgnored(Offset, ByteAt(Payload, 0), CommandWireLength(Payload));
    return;
  }
  TCommandEffect Effect;
  TCommandFault Fault;
  if (!ApplyCommand(Payload, Effect, Fault)) [[unlikely]] {
    ReportFault(Offset, Payload, Fault);
    return;
  }
  // Reached only by an applied frame, so the address is not taken from one that was ignored or
  // refused.
  FState.Address = ByteAt(Payload, 0);
  // The frame is told before its warning, so the observer knows which frame the warning speaks of.
  // A refused frame never gets here: it is told as an error only.
  if (FObserver) TellFrame(Offset, Effect, CommandWireLength(Payload));
  if (Effect.Warning != TCommandEffect::TWarning::None) [[unlikely]]
    ReportWarning(Offset, Effect.WarningText());
}

void TBoardModel::ReportIgnored(std::uint64_t Offset, std::uint8_t Address, std::uint64_t Length) {
  ++FState.IgnoredFrames;
  if (!FObserver) return;
  FTold = TFrameFacts{};
  FTold.Kind = TFrameFacts::TKind::Ignored;
  FTold.Length = Length;
  FText = "frame for device ";
  FText += HexByte(Address);
  FText += ", not this processor: ignored";
  FObserver->OnFrame(Offset, FText);
}

void TBoardModel::ReportWarning(std::uint64_t Offset, std::string Message) {
  ++FState.WarningCount;
  TBoardError Warning{Offset, std::move(Message)};
  // The observer comes first because the push below moves the message away. WarningCount goes on
  // rising once the list is full, and the list keeps the earliest warnings.
  if (FObserver) FObserver->OnWarning(Warning);
  if (FState.Warnings.size() < TBoardState::MaxStoredErrors) FState.Warnings.push_back(std::move(Warning));
}

void TBoardModel::ReportFault(std::uint64_t Offset, std::string_view Payload, const TCommandFault& Fault) {
  // The message is built only when CountError finds a taker for it, so a long run of bad frames
  // costs little more than counting.
  if (CountError())
    RecordError({Offset, "command frame of " + std::to_string(Payload.size()) + " bytes (" + Quote(Payload) +
                             ") fits no command: " + Fault.Text()});
}

// Needs an observer; OnCommandFrame checks for one before the call.
void TBoardModel::TellFrame(std::uint64_t Offset, const TCommandEffect& Effect, std::uint64_t Length) {
  using TKind = TCommandEffect::TKind;
  // Starting from fresh facts keeps the previous frame's fields from showing through.
  FTold = TFrameFacts{};
  FTold.Length = Length;
  FTold.Index = Effect.Index;
  FTold.Value = Effect.Value;
  FTold.MuteOn = Effect.MuteOn;
  switch (Effect.Kind) {
    case TKind::Mute: FTold.Kind = TFrameFacts::TKind::Mute; break;
    case TKind::CoefficientValue: FTold.Kind = TFrameFacts::TKind::CoefficientValue; break;
    case TKind::Coefficient: FTold.Kind = TFrameFacts::TKind::Coefficient; break;
    case TKind::UnknownValue:
      // The observer still learns which coefficient was addressed, with ValueKnown telling it not
      // to use the value.
      FTold.Kind = TFrameFacts::TKind::Coefficient;
      FTold.ValueKnown = false;
      break;
    case TKind::ProgramLoad: FTold.Kind = TFrameFacts::TKind::ProgramLoad; break;
  }
  FText.clear();
  Effect.AppendText(FText);
  FObserver->OnFrame(Offset, FText);
}

void TBoardModel::OnCodecFrame(std::uint64_t Offset, std::string_view LineStates) {
  ++FState.CodecFrames;
  // Apply calls OnRegisterWrite and OnCodecError while it runs. The first appends to this text, so
  // it must be empty before the call and is complete after it.
  FCodecWrites.clear();
  // The line states start one byte after the frame's 1B marker: for a frame at offset 100 the
  // first one is at 101.
  FSampler.Apply(LineStates, Offset + 1);
  if (FObserver) {
    FTold = TFrameFacts{};
    FTold.Kind = TFrameFacts::TKind::Codec;
    FTold.Length = LineStates.size() + CodecMarkerBytes;
    FText = "codec frame of ";
    text_format::AppendDecimal(FText, LineStates.size());
    FText += " line states:";
    FText += FCodecWrites.empty() ? std::string_view(" no register write") : std::string_view(FCodecWrites);
    FObserver->OnFrame(Offset, FText);
  }
  if (!FCodecErrors.empty()) [[unlikely]] {
    // These errors were counted in OnCodecError, so they are only recorded here; CountError would
    // count them twice.
    for (const TBoardError& Error : FCodecErrors) RecordError(Error);
    FCodecErrors.clear();
  }
}

// Clears only counts and message lists. The mute state, coefficients, registers and program stay,
// and so does FValueWaiting, so an index frame after the call still pairs with a value frame
// before it.
void TBoardModel::ClearCounts() {
  FState.CommandFrames = 0;
  FState.CodecFrames = 0;
  FState.IgnoredFrames = 0;
  FState.ErrorCount = 0;
  FState.Errors.clear();
  FState.WarningCount = 0;
  FState.Warnings.clear();
  FState.RecentErrors.clear();
}

void TBoardModel::OnStreamError(std::uint64_t Offset, const std::string& Message) {
  if (CountError()) RecordError({Offset, Message});
}

void TBoardModel::OnRegisterWrite(std::uint64_t, int Codec, int Register, int Value) {
  // As with the coefficients, each register's entry is found once and kept.
  auto& Registers = FState.CodecRegisters[static_cast<std::size_t>(Codec)];
  // Codec and Register index the arrays unchecked, so they must lie within them.
  auto& Entry = FRegisterEntries[static_cast<std::size_t>(Codec)][static_cast<std::size_t>(Register)];
  // A first write has no earlier value to compare with, so it records no changed bits.
  if (Entry == Registers.end()) [[unlikely]] {
    Entry = Registers.try_emplace(Register, Value).first;
  } else if (Entry->second != Value) {
    // The bits that differ between the old and the new value: 0x1F followed by 0x17 gives 0x08.
    // Writing the same value again leaves the mask of the last real change in place. This must
    // come before the entry is overwritten.
    FState.CodecChangedBits[static_cast<std::size_t>(Codec)][static_cast<std::size_t>(Register)] = Entry->second ^ Value;
  }
  Entry->second = Value;
  if (!FObserver) return;
  FCodecWrites += " codec ";
  text_format::AppendDecimal(FCodecWrites, static_cast<std::uint64_t>(Codec));
  FCodecWrites += " R";
  text_format::AppendDecimal(FCodecWrites, static_cast<std::uint64_t>(Register));
  FCodecWrites += '=';
  board_roles::AppendHexRegister(FCodecWrites, Value);
}

void TBoardModel::OnCodecError(std::uint64_t Offset, const std::string& Message) {
  // Told once the frame itself has been told.
  if (CountError()) FCodecErrors.push_back({Offset, Message});
}

// Returns true with Effect filled in, or false with Fault filled in. Each check comes before the
// first change to the state, so a refused frame leaves mute, coefficients and program as they
// were.
bool TBoardModel::ApplyCommand(std::string_view Payload, TCommandEffect& Effect, TCommandFault& Fault) {
  if (Payload.size() < 2) {
    Fault.Kind = TCommandFault::TKind::TooShort;
    return false;
  }
  switch (ByteAt(Payload, 1)) {
    case MuteCommand:
      return ApplyMute(Payload, Effect, Fault);
    case WriteCommand:
      return ApplyWrite(Payload, Effect, Fault);
    default:
      Fault.Kind = TCommandFault::TKind::UnknownCommand;
      Fault.Byte = ByteAt(Payload, 1);
      return false;
  }
}

bool TBoardModel::ApplyMute(std::string_view Payload, TCommandEffect& Effect, TCommandFault& Fault) {
  // The size is tested first, so that bytes 2 and 3 exist when they are read.
  if (Payload.size() != MutePayloadSize || ByteAt(Payload, 2) != 0x00) {
    Fault.Kind = TCommandFault::TKind::MuteShape;
    return false;
  }
  const std::uint8_t M = ByteAt(Payload, 3);
  if (M != MuteOn && M != MuteOff) {
    Fault.Kind = TCommandFault::TKind::MuteByte;
    Fault.Byte = M;
    return false;
  }
  FState.Muted = M == MuteOn;
  Effect.Kind = TCommandEffect::TKind::Mute;
  Effect.MuteOn = M == MuteOn;
  return true;
}

bool TBoardModel::ApplyWrite(std::string_view Payload, TCommandEffect& Effect, TCommandFault& Fault) {
  // The first test also keeps the unsigned subtraction from wrapping round. A payload of 8 bytes
  // is a write of one word, one of 10 is refused, and one of 4 is a write of no words.
  if (Payload.size() < WriteHeaderSize || (Payload.size() - WriteHeaderSize) % WordSize != 0) {
    Fault.Kind = TCommandFault::TKind::WriteShape;
    return false;
  }
  // The address has its high byte first, unlike the words after it: 20 then 00 is 0x2000.
  const auto Address = static_cast<std::uint16_t>(ByteAt(Payload, 2) << 8 | ByteAt(Payload, 3));
  const std::size_t WordCount = (Payload.size() - WriteHeaderSize) / WordSize;
  if (Address == CoefficientValueAddress || Address == CoefficientIndexAddress) {
    if (WordCount != 1) {
      Fault.Kind = TCommandFault::TKind::WordCount;
      Fault.Address = Address;
      Fault.WordCount = WordCount;
      return false;
    }
    const std::uint32_t Word = WordAt(Payload, WriteHeaderSize);
    if (Address == CoefficientIndexAddress) return ApplyCoefficientIndex(Word, Effect, Fault);
    // FValueWaiting is set by a value frame and cleared by an index frame. Still set here, it
    // means that the held value was never taken, so it is noted for the warning before the new one
    // replaces it.
    if (FValueWaiting && FState.CoefficientValue) [[unlikely]] {
      Effect.Warning = TCommandEffect::TWarning::ValueAfterValue;
      Effect.Replaced = *FState.CoefficientValue;
    }
    FState.CoefficientValue = static_cast<std::int32_t>(Word);
    FValueWaiting = true;
    Effect.Kind = TCommandEffect::TKind::CoefficientValue;
    Effect.Value = *FState.CoefficientValue;
    return true;
  }
  // A write to an address other than the two coefficient registers counts as a program load, even
  // one with no words.
  return ApplyProgramLoad(Payload, Address, WordCount, Effect, Fault);
}

bool TBoardModel::ApplyProgramLoad(std::string_view Payload, std::uint16_t Address, std::size_t WordCount,
                                   TCommandEffect& Effect, TCommandFault& Fault) {
  // Tested before the image is touched, so a program that is too long leaves the previous one
  // whole.
  if (WordCount > TBoardState::MaxProgramWords) {
    Fault.Kind = TCommandFault::TKind::ProgramTooLong;
    Fault.WordCount = WordCount;
    return false;
  }
  // The image is filled in place, so a reload reuses the words' storage.
  TProgramImage& Program = FState.Program ? *FState.Program : FState.Program.emplace();
  Program.Start = Address;
  Program.Words.resize(WordCount);
  // Word 2 starts at byte 4 + 2 * 4 = 12. ApplyWrite has derived WordCount from the payload's
  // size, so the last word ends exactly at its end.
  for (std::size_t i = 0; i < WordCount; ++i) Program.Words[i] = WordAt(Payload, WriteHeaderSize + i * WordSize);
  Effect.Kind = TCommandEffect::TKind::ProgramLoad;
  Effect.WordCount = WordCount;
  Effect.Start = Address;
  return true;
}

bool TBoardModel::ApplyCoefficientIndex(std::uint32_t Word, TCommandEffect& Effect, TCommandFault& Fault) {
  // 0x100 to 0x1FF pick coefficients 0 to 255; 0x103 picks coefficient 3.
  if (Word < CoefficientIndexBase || Word >= CoefficientIndexLimit) {
    Fault.Kind = TCommandFault::TKind::IndexWord;
    Fault.Word = Word;
    return false;
  }
  const int Index = static_cast<int>(Word - CoefficientIndexBase);
  if (!FValueWaiting) [[unlikely]]
    Effect.Warning = TCommandEffect::TWarning::IndexWithoutValue;
  // Only the flag is cleared. The value itself stays held, so a further index frame stores it
  // again, with a warning.
  FValueWaiting = false;
  // Set before the early return below, because the text for an unknown value names the coefficient
  // too.
  Effect.Index = Index;
  if (!FState.CoefficientValue) [[unlikely]] {
    // The processor copies what its value register holds after reset, which
    // the board cannot know: the coefficient stays as it was here.
    Effect.Kind = TCommandEffect::TKind::UnknownValue;
    return true;
  }
  const std::int32_t Value = *FState.CoefficientValue;
  StoreCoefficient(Index, Value);
  Effect.Kind = TCommandEffect::TKind::Coefficient;
  Effect.Index = Index;
  Effect.Value = Value;
  return true;
}

void TBoardModel::StoreCoefficient(int Index, std::int32_t Value) {
  // The mixer rewrites the same dozen coefficients over and over: their
  // entries are found once and kept (a map's entries never move).
  if (Index >= 0 && Index < static_cast<int>(FCoefficientEntries.size())) {
    auto& Entry = FCoefficientEntries[static_cast<std::size_t>(Index)];
    if (Entry == FState.Coefficients.end()) [[unlikely]]
      Entry = NewCoefficient(Index);
    Entry->second = Value;
    return;
  }
  // An index beyond the array of kept entries is looked up in the map on each write.
  NewCoefficient(Index)->second = Value;
}

std::map<int, std::int32_t>::iterator TBoardModel::NewCoefficient(int Index) {
  // An entry that exists already is returned unchanged and a new one starts at 0; StoreCoefficient
  // then sets the value in both cases.
  return FState.Coefficients.try_emplace(Index).first;
}

// Counts the error and tells whether its text is wanted: by the observer, by the recent list, or
// by a stored list with room left. When false, callers skip RecordError.
bool TBoardModel::CountError() {
  ++FState.ErrorCount;
  return FObserver || FRecentErrorLimit > 0 || FState.Errors.size() < TBoardState::MaxStoredErrors;
}

void TBoardModel::RecordError(const TBoardError& Error) {
  // Tested again here because a codec frame's errors are counted together before the first is
  // recorded, so several may have found the same last place free.
  if (FState.Errors.size() < TBoardState::MaxStoredErrors) FState.Errors.push_back(Error);
  if (FRecentErrorLimit > 0) {
    // With a limit of 3, the fourth error pushes out the first. Errors keeps the earliest ones
    // instead, so the two lists together show how the trouble began and what came last.
    if (FState.RecentErrors.size() == FRecentErrorLimit) FState.RecentErrors.pop_front();
    FState.RecentErrors.push_back(Error);
  }
  if (FObserver) FObserver->OnError(Error);
}
