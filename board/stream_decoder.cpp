/*
 * Splits a byte stream, fed in pieces of any size, into command frames (1B 00 ... 1B 01) and codec
 * frames (1B, line states 80..8F, then 04), and hands complete ones to the listener with the
 * offset of their opening 1B. Feed tries three ways in turn: whole frames straight from the input,
 * runs of bytes that leave the state as it is, then a single byte through Step, the state machine
 * that settles boundaries and errors. All three must keep FOffset in step with the bytes taken,
 * since the reported offsets come from it. Finish reports a frame still open when the stream ends.
 */
#include "board/stream_decoder.h"

#include "board/text_format.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::uint8_t EscapeByte = 0x1B;
constexpr std::uint8_t CommandStartByte = 0x00;  // 1B 00 opens a command frame
constexpr std::uint8_t CommandEndByte = 0x01;    // 1B 01 closes it
constexpr std::uint8_t CodecEndByte = 0x04;
constexpr std::uint8_t LineStateMark = 0x80;
constexpr std::uint8_t LineStateMask = 0x0F;

// Clears the low four bits and compares the rest: 8A becomes 80 and passes, 9A becomes 90 and does
// not.
bool IsLineStateByte(std::uint8_t Byte) { return (Byte & ~LineStateMask) == LineStateMark; }
bool IsLineStateChar(char Byte) { return IsLineStateByte(static_cast<std::uint8_t>(Byte)); }

// Length of the run of line states at the start of Bytes. Codec frames are
// long runs of them, checked eight bytes at a time while all eight are.
std::size_t LineStateRun(std::string_view Bytes) {
  constexpr std::size_t WordBytes = sizeof(std::uint64_t);
  constexpr std::uint64_t EachByte = 0x0101010101010101ull;
  std::size_t Run = 0;
  for (; Bytes.size() - Run >= WordBytes; Run += WordBytes) {
    std::uint64_t Word;
    std::memcpy(&Word, Bytes.data() + Run, WordBytes);
    // In each byte the mask F0 keeps the high half, and the XOR with 80 leaves zero just for
    // 80..8F: 8A gives 00, 04 gives 80. Only a word of all zeros passes, so byte order does not
    // matter; the loop below finds where the run stops.
    if (((Word & (EachByte * static_cast<std::uint8_t>(~LineStateMask))) ^ (EachByte * LineStateMark)) != 0) break;
  }
  while (Run < Bytes.size() && IsLineStateChar(Bytes[Run])) ++Run;
  return Run;
}

std::string At(std::uint64_t Offset) { return std::to_string(Offset); }

// Length of the run of bytes before the first 0x1B in Bytes (all of it when there is none).
std::size_t RunBeforeEscape(std::string_view Bytes) {
  const void* Escape = std::memchr(Bytes.data(), EscapeByte, Bytes.size());
  return Escape ? static_cast<std::size_t>(static_cast<const char*>(Escape) - Bytes.data()) : Bytes.size();
}

}  // namespace

std::string HexByte(std::uint8_t Byte) {
  std::string Text = "0x";
  text_format::AppendHex(Text, Byte, 2);
  return Text;
}

TStreamDecoder::TStreamDecoder(TStreamListener& Listener) : FListener(Listener) {}

// State and collected bytes carry over between calls, so a frame may be split anywhere. With 1B 00
// 41 in one call and 1B 01 in the next, the first ends in InCommand with 41 collected, and the
// second passes through CommandEscape and hands on the payload 41.
void TStreamDecoder::Feed(std::string_view Bytes) {
  while (!Bytes.empty()) {
    if (FState == TState::BetweenFrames) Bytes.remove_prefix(TakeWholeFrames(Bytes));
    if (Bytes.empty()) break;
    Bytes.remove_prefix(TakeRun(Bytes));
    if (Bytes.empty()) break;
    Step(static_cast<std::uint8_t>(Bytes.front()));
    ++FOffset;
    Bytes.remove_prefix(1);
  }
}

std::size_t TStreamDecoder::TakeWholeFrames(std::string_view Bytes) {
  // Most of the stream is short command frames without an escaped 1B, and
  // codec frames: each such frame that lies whole in Bytes is handed on at
  // once, as the byte by byte path would at its end. Anything else (an
  // escaped 1B, a frame cut by the end of Bytes, an error) is left to that path.
  const char* const Begin = Bytes.data();
  const char* const End = Begin + Bytes.size();
  const char* Frame = Begin;
  // Three bytes make the shortest frame, a codec frame with one line state (1B 80 04).
  while (End - Frame >= 3 && static_cast<std::uint8_t>(Frame[0]) == EscapeByte) {
    const char* FrameEnd = nullptr;
    if (static_cast<std::uint8_t>(Frame[1]) == CommandStartByte) {
      const char* const Payload = Frame + 2;
      // The payload may fill the decoder's limit; the byte after it must be 1B.
      const auto Room = static_cast<std::size_t>(std::min<std::ptrdiff_t>(End - Payload, MaxPayloadBytes + 1));
      const auto* Mark = static_cast<const char*>(std::memchr(Payload, EscapeByte, Room));
      // Stopping here counts no byte of this frame, so Step sees it from its opening 1B.
      if (!Mark || End - Mark < 2 || static_cast<std::uint8_t>(Mark[1]) != CommandEndByte) break;
      // The view points into the caller's bytes here and into a buffer that is cleared after the
      // call on the byte by byte path, so a listener must copy what it wants to keep.
      FListener.OnCommandFrame(FOffset, std::string_view(Payload, static_cast<std::size_t>(Mark - Payload)));
      FrameEnd = Mark + 2;
    } else if (IsLineStateChar(Frame[1])) {
      const char* const LineStates = Frame + 1;
      const auto Room = static_cast<std::size_t>(std::min<std::ptrdiff_t>(End - LineStates, MaxLineStates));
      const char* const Last = LineStates + LineStateRun(std::string_view(LineStates, Room));
      // After MaxLineStates line states Last is the byte beyond them: 04 there completes a frame
      // of full length, while one more line state is left to StepCodec to report. The test against
      // End comes first because Last cannot be read there.
      if (Last == End || static_cast<std::uint8_t>(*Last) != CodecEndByte) break;
      FListener.OnCodecFrame(FOffset, std::string_view(LineStates, static_cast<std::size_t>(Last - LineStates)));
      FrameEnd = Last + 1;
    } else {
      break;
    }
    // Moved only after the listener has had the frame's start: 1B 00 41 1B 01 at offset 100 is
    // reported at 100 and leaves FOffset at 105.
    FOffset += static_cast<std::uint64_t>(FrameEnd - Frame);
    Frame = FrameEnd;
  }
  return static_cast<std::size_t>(Frame - Begin);
}

std::size_t TStreamDecoder::TakeRun(std::string_view Bytes) {
  switch (FState) {
    case TState::InCommand: return TakePayloadRun(Bytes);
    case TState::InCodec: return TakeLineStateRun(Bytes);
    case TState::Hunting:
    case TState::SkipCommand: return Advance(RunBeforeEscape(Bytes));
    default: return 0;
  }
}

std::size_t TStreamDecoder::TakePayloadRun(std::string_view Bytes) {
  // The byte beyond the room goes to Step, which reports the frame too long.
  const std::size_t Run = RunBeforeEscape(Bytes.substr(0, MaxPayloadBytes - FPayload.size()));
  // AppendPayload keeps to the same limit, so the room computed above cannot wrap below zero. When
  // the payload is full the run is 0, and a 1B that comes next can still close the frame.
  FPayload.append(Bytes.data(), Run);
  return Advance(Run);
}

std::size_t TStreamDecoder::TakeLineStateRun(std::string_view Bytes) {
  // As with payload bytes, the line state beyond the room goes to Step.
  const std::string_view Room = Bytes.substr(0, MaxLineStates - FLineStates.size());
  const std::size_t Run = LineStateRun(Room);
  FLineStates.append(Room.data(), Run);
  return Advance(Run);
}

std::size_t TStreamDecoder::Advance(std::size_t Count) {
  FOffset += Count;
  return Count;
}

// The earliest offset at which a frame not yet handed on may begin. A 1B just seen while a command
// frame is skipped counts too, because the next byte may make it the start of a new frame.
std::uint64_t TStreamDecoder::OpenFrameOffset() const {
  switch (FState) {
    case TState::InCommand:
    case TState::CommandEscape:
    case TState::InCodec: return FFrameOffset;
    case TState::AfterMark:
    case TState::SkipCommandEscape: return FMarkOffset;
    default: return FOffset;
  }
}

void TStreamDecoder::Finish() {
  switch (FState) {
    case TState::AfterMark:
      FListener.OnStreamError(FOffset, "the stream ends right after a 1B at offset " + At(FMarkOffset));
      break;
    case TState::InCommand:
    case TState::CommandEscape:
      FListener.OnStreamError(FOffset, "the stream ends inside the command frame begun at offset " + At(FFrameOffset) +
                                           " (cut off before its 1B 01)");
      break;
    case TState::InCodec:
      FListener.OnStreamError(FOffset, "the stream ends inside the codec frame begun at offset " + At(FFrameOffset) +
                                           " (cut off before its 04)");
      break;
    default:  // between frames, or in a frame already reported
      break;
  }
  // FOffset is not reset, so bytes fed after this begin afresh as frames but go on counting from
  // where the stream ended.
  FState = TState::BetweenFrames;
  FPayload.clear();
  FLineStates.clear();
}

void TStreamDecoder::Step(std::uint8_t Byte) {
  // What a 1B means depends on the byte after it, so MarkEscape only notes it. It refuses where
  // the 1B is itself the second of a pair, or where it breaks into a codec frame.
  if (Byte == EscapeByte && MarkEscape()) return;
  switch (FState) {
    case TState::BetweenFrames:
      Fail(FOffset, "byte " + HexByte(Byte) + " between frames (a frame begins with 1B)");
      break;
    case TState::Hunting:
    case TState::SkipCommand:
      break;  // skipped
    case TState::AfterMark:
      StepAfterMark(Byte);
      break;
    case TState::InCommand:
      AppendPayload(Byte);
      break;
    case TState::CommandEscape:
      StepCommandEscape(Byte, true);
      break;
    case TState::SkipCommandEscape:
      StepCommandEscape(Byte, false);
      break;
    case TState::InCodec:
      StepCodec(Byte, true);
      break;
    case TState::SkipCodec:
      StepCodec(Byte, false);
      break;
  }
}

bool TStreamDecoder::MarkEscape() {
  TState Next;
  switch (FState) {
    case TState::BetweenFrames:
    case TState::Hunting: Next = TState::AfterMark; break;
    case TState::InCommand: Next = TState::CommandEscape; break;
    case TState::SkipCommand: Next = TState::SkipCommandEscape; break;
    default: return false;  // the state itself decides what this 1B means
  }
  // This 1B may open the next frame, whose offset is the mark's and not that of the byte that
  // settles it.
  FMarkOffset = FOffset;
  FState = Next;
  return true;
}

void TStreamDecoder::StepAfterMark(std::uint8_t Byte) {
  if (Byte == CommandStartByte) {
    BeginCommand(FMarkOffset);
  } else if (IsLineStateByte(Byte)) {
    BeginCodec(FMarkOffset, Byte);
  } else if (Byte == EscapeByte) {
    // This 1B may be the start of the next frame: report the pair, keep the mark.
    FListener.OnStreamError(FOffset, "byte 0x1B after 1B between frames (only 00 or 80..8F may follow)");
    FMarkOffset = FOffset;
  } else {
    Fail(FOffset, "byte " + HexByte(Byte) + " after 1B between frames (only 00 or 80..8F may follow)");
  }
}

// Settles the byte after a 1B inside a command frame; 1B 1B stands for one payload byte 1B.
// Keeping is false while an overlong frame is skipped: its end or a new frame is still recognised,
// but nothing is stored and no cut-off is reported.
void TStreamDecoder::StepCommandEscape(std::uint8_t Byte, bool Keeping) {
  const TState Inside = Keeping ? TState::InCommand : TState::SkipCommand;
  if (Byte == EscapeByte) {
    if (Keeping) AppendPayload(EscapeByte);
    // With a full payload AppendPayload has just switched to SkipCommand. Setting Inside
    // regardless would return to InCommand and hand on the rest of the overlong frame as a frame
    // of its own.
    if (FState == TState::CommandEscape || FState == TState::SkipCommandEscape) FState = Inside;
  } else if (Byte == CommandEndByte) {
    if (Keeping) FListener.OnCommandFrame(FFrameOffset, FPayload);
    FPayload.clear();
    FState = TState::BetweenFrames;
  } else if (Byte == CommandStartByte) {
    // Must come before BeginCommand, which overwrites the frame offset and the state that the
    // message is made from.
    if (Keeping) ReportCutOff(FMarkOffset, "a new command frame");
    BeginCommand(FMarkOffset);
  } else if (IsLineStateByte(Byte)) {
    if (Keeping) ReportCutOff(FMarkOffset, "a codec frame");
    BeginCodec(FMarkOffset, Byte);
  } else {
    FPayload.clear();
    Fail(FOffset, "byte " + HexByte(Byte) + " after 1B inside the command frame begun at offset " + At(FFrameOffset) +
                      " (only 1B or 01 may follow)");
  }
}

void TStreamDecoder::StepCodec(std::uint8_t Byte, bool Keeping) {
  if (IsLineStateByte(Byte)) {
    if (!Keeping) return;
    if (FLineStates.size() < MaxLineStates) {
      FLineStates.push_back(static_cast<char>(Byte));
    } else {
      FListener.OnStreamError(FOffset, "codec frame begun at offset " + At(FFrameOffset) + " longer than " +
                                           std::to_string(MaxLineStates) + " line states; skipped");
      FLineStates.clear();
      FState = TState::SkipCodec;
    }
  } else if (Byte == CodecEndByte) {
    if (Keeping) FListener.OnCodecFrame(FFrameOffset, FLineStates);
    FLineStates.clear();
    FState = TState::BetweenFrames;
  } else if (Byte == EscapeByte) {
    // A codec frame has no escapes, so a 1B ends it at once and is taken as the mark of the next
    // frame.
    if (Keeping) ReportCutOff(FOffset, "a 1B");
    FLineStates.clear();
    FMarkOffset = FOffset;
    FState = TState::AfterMark;
  } else {
    FLineStates.clear();
    // A skipped frame was reported when it grew too long, so it goes to Hunting without a second
    // error.
    if (Keeping)
      Fail(FOffset, "byte " + HexByte(Byte) + " inside the codec frame begun at offset " + At(FFrameOffset) +
                        " is no line state (80..8F) and not its end (04)");
    else
      FState = TState::Hunting;
  }
}

void TStreamDecoder::BeginCommand(std::uint64_t MarkOffset) {
  FFrameOffset = MarkOffset;
  FPayload.clear();
  FState = TState::InCommand;
}

void TStreamDecoder::BeginCodec(std::uint64_t MarkOffset, std::uint8_t FirstLineState) {
  FFrameOffset = MarkOffset;
  // A command frame cut off by this one leaves its collected bytes behind.
  FPayload.clear();
  // The byte that showed the frame's kind is also its first line state, so a codec frame is never
  // handed on empty.
  FLineStates.assign(1, static_cast<char>(FirstLineState));
  FState = TState::InCodec;
}

// The limit counts bytes after unescaping, so 1B 1B takes one place. The error carries the offset
// of the byte that no longer fits.
void TStreamDecoder::AppendPayload(std::uint8_t Byte) {
  if (FPayload.size() < MaxPayloadBytes) {
    FPayload.push_back(static_cast<char>(Byte));
    return;
  }
  FListener.OnStreamError(FOffset, "command frame begun at offset " + At(FFrameOffset) + " longer than " +
                                       std::to_string(MaxPayloadBytes) + " payload bytes; skipped to its end");
  FPayload.clear();
  FState = TState::SkipCommand;
}

// Hunting passes over everything up to the next 1B, so a damaged stretch gives one error: for 41
// 42 43 between frames, only 41 is reported.
void TStreamDecoder::Fail(std::uint64_t Offset, const std::string& Message) {
  FListener.OnStreamError(Offset, Message);
  FState = TState::Hunting;
}

void TStreamDecoder::ReportCutOff(std::uint64_t Offset, const char* By) {
  // Callers must report before they change the state; a command frame is cut off in CommandEscape.
  const char* Kind = FState == TState::InCodec ? "codec" : "command";
  FListener.OnStreamError(Offset, std::string(Kind) + " frame begun at offset " + At(FFrameOffset) +
                                      " cut off by " + By + " at offset " + At(Offset));
}
