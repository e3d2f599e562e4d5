// Splits the byte stream that the mixer sends to the board into frames.
//
// The stream is command frames (1B 00, payload with every 0x1B doubled,
// 1B 01) and codec frames (1B, line states 80..8F, 04), back to back. The
// decoder reads the byte after each 0x1B as the board's receiver does, hands
// every complete frame to its listener and reports every grammar error with
// the offset of the byte where it shows, then resynchronises on the next 0x1B
// and goes on. A frame start (1B 00, or 1B and a line state) where a frame is
// still open is reported as that frame cut off, and the new frame begins
// there; a frame that breaks is dropped whole. It keeps its state between calls of Feed, so a stream fed in
// any pieces (one byte at a time included) decodes exactly as when fed whole.
// Plain C++; it knows nothing of what a payload means.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "board/board_limits.h"

// Receives what the decoder finds, in stream order.
class TStreamListener {
public:
  virtual ~TStreamListener() = default;
  // A complete command frame: Payload is unescaped; Offset is that of its 1B 00.
  // Payload and LineStates are valid only during the call.
  virtual void OnCommandFrame(std::uint64_t Offset, std::string_view Payload) = 0;
  // A complete codec frame: LineStates holds its line-state bytes 80..8F,
  // the code 0..15 in the low four bits; Offset is that of its 1B, so line
  // state i stood at Offset + 1 + i.
  virtual void OnCodecFrame(std::uint64_t Offset, std::string_view LineStates) = 0;
  // A grammar error at the byte with this Offset; the frame it broke is dropped.
  virtual void OnStreamError(std::uint64_t Offset, const std::string& Message) = 0;
};

class TStreamDecoder {
public:
  // Longest payload kept (a program load of 65536 words and more); a command
  // frame beyond it is reported and skipped to its end.
  static constexpr std::size_t MaxPayloadBytes = board_limits::PayloadBytes;
  // Longest codec frame kept; beyond it the frame is reported and skipped.
  static constexpr std::size_t MaxLineStates = board_limits::LineStates;

  // Listener is not owned and must outlive the decoder.
  explicit TStreamDecoder(TStreamListener& Listener);

  // Decodes Bytes as the continuation of everything fed before. Never fails;
  // errors go to the listener.
  void Feed(std::string_view Bytes);
  // The stream has ended: a frame still open is reported as cut off at the
  // end offset. The decoder is then between frames again, ready for more.
  void Finish();
  // Bytes fed so far: the offset that the next byte will have.
  std::uint64_t Offset() const { return FOffset; }
  // The offset of the first byte that may still belong to a frame not yet
  // handed on: the open frame's 0x1B, a 0x1B just read, or Offset() when
  // nothing is open.
  std::uint64_t OpenFrameOffset() const;

private:
  enum class TState {
    BetweenFrames,   // expecting 0x1B
    Hunting,         // after an error: skipping to the next 0x1B
    AfterMark,       // 0x1B seen between frames
    InCommand,       // inside a command frame's payload
    CommandEscape,   // 0x1B seen inside a command frame
    SkipCommand,     // inside a command frame too long to keep
    SkipCommandEscape,
    InCodec,         // inside a codec frame
    SkipCodec,       // inside a codec frame too long to keep
  };

  // Between frames: takes the whole frames at the start of Bytes (codec
  // frames, and command frames that hold no escaped 1B), each handed on as
  // the byte by byte path would; returns how many bytes it took.
  std::size_t TakeWholeFrames(std::string_view Bytes);
  // Takes the leading bytes of Bytes at once where each would only be kept
  // or skipped (payload bytes or skipped bytes up to the next 0x1B, line
  // states inside a codec frame), as far as the frame has room; returns how
  // many it took, 0 in the other states. Step decodes the byte after them.
  std::size_t TakeRun(std::string_view Bytes);
  std::size_t TakePayloadRun(std::string_view Bytes);
  std::size_t TakeLineStateRun(std::string_view Bytes);
  // Moves the offset past the Count bytes just taken; returns Count.
  std::size_t Advance(std::size_t Count);
  void Step(std::uint8_t Byte);
  // A 0x1B where it can only be a mark (between frames, or an escape inside
  // a command frame): notes where it stood and moves on; false elsewhere.
  bool MarkEscape();
  void StepAfterMark(std::uint8_t Byte);
  void StepCommandEscape(std::uint8_t Byte, bool Keeping);
  void StepCodec(std::uint8_t Byte, bool Keeping);
  void BeginCommand(std::uint64_t MarkOffset);
  void BeginCodec(std::uint64_t MarkOffset, std::uint8_t FirstLineState);
  void AppendPayload(std::uint8_t Byte);
  // Reports Message at Offset and skips to the next 0x1B.
  void Fail(std::uint64_t Offset, const std::string& Message);
  // Reports that the open frame was cut off by a new frame start at Offset.
  void ReportCutOff(std::uint64_t Offset, const char* By);

  TStreamListener& FListener;
  TState FState = TState::BetweenFrames;
  std::uint64_t FOffset = 0;       // offset of the byte being decoded
  std::uint64_t FFrameOffset = 0;  // where the open frame began (its 0x1B)
  std::uint64_t FMarkOffset = 0;   // where the last 0x1B stood
  std::string FPayload;
  std::string FLineStates;
};

// "0x1B": one byte as two upper-case hex digits with a 0x prefix.
std::string HexByte(std::uint8_t Byte);
