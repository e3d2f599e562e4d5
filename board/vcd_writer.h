// Writes the mixer's stream as a Value Change Dump for waveform tools
// (GTKWave, sigrok and PulseView): the serial line as it was timed (TXD,
// 115200 baud 8N1, with each byte's value beside it), the codecs' four
// control lines as the board drives them from the line states (SCLK, SDIN,
// CS0, CS1: a state takes effect once its byte has arrived), and what the
// board decoded as named signals: each frame's span, each error, mute, the
// twelve coefficients, and both codecs' register writes (the word shifted
// in, and each register's value under its name; values of several bits are
// numbers, "real" signals, since sigrok 0.5 stops reading at a bit vector,
// and a coefficient's is its 32 bits unsigned). It decodes the bytes with
// a board model of its own, so it needs nothing but the bytes and their
// times. Times are in nanoseconds (stream_bytes.h), the dump beginning one
// byte's time (an idle line) before the first byte. Plain C++.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "board/board_model.h"

class TVcdWriter : private TBoardObserver {
public:
  // Takes the text in pieces; false when it could not be written (the
  // writer then stops writing and says so from Finish).
  using TSink = std::function<bool(std::string_view Text)>;
  // The time at which the byte at a stream offset began, in ns.
  using TTimeOf = std::function<double(std::uint64_t Offset)>;

  // The stream starts at offset FirstOffset (a live board's history may
  // begin later than its first byte); Comment goes into the file's header.
  TVcdWriter(TSink Sink, TTimeOf TimeOf, std::uint64_t FirstOffset, const std::string& Comment);
  ~TVcdWriter() override;
  TVcdWriter(const TVcdWriter&) = delete;
  TVcdWriter& operator=(const TVcdWriter&) = delete;

  // The next bytes of the stream.
  void Feed(std::string_view Bytes);
  // The stream has ended: writes what is left. False when a write failed.
  bool Finish();
  // The first MaxKeptWords register writes decoded, as (codec, word), in
  // order: what a protocol decoder reading the file should find.
  static constexpr std::size_t MaxKeptWords = 65536;
  const std::vector<std::pair<int, int>>& Words() const { return FWords; }

private:
  struct TEvent {
    std::int64_t Time;
    int Signal;
    std::uint64_t Value;
  };
  class TSampler;

  void OnFrame(std::uint64_t Offset, const std::string& Description) override;
  void OnError(const TBoardError& Error) override;
  void OnLineState(std::uint64_t Offset, std::uint8_t Lines);
  void OnRegisterWrite(std::uint64_t Offset, int Codec, int Register, int Value);

  void WriteHeader(const std::string& Comment);
  // Writes every event before the byte at Offset, in time order.
  void FlushBefore(std::uint64_t Offset);
  void AddByteEvents(std::uint64_t Offset, std::uint8_t Byte, std::vector<TEvent>& Events) const;
  void WriteEvent(const TEvent& Event);
  void Emit();
  // When the byte at Offset began, in the dump's time: the stream's time
  // after the dump's lead-in; TimeAt rounds it to the dump's nanoseconds.
  double Ns(std::uint64_t Offset) const;
  std::int64_t TimeAt(std::uint64_t Offset) const;

  TSink FSink;
  TTimeOf FTimeOf;
  std::uint64_t FFirst;
  bool FFailed = false;
  TBoardModel FModel;
  std::unique_ptr<TSampler> FSampler;
  std::string FPending;           // the bytes from FPendingOffset on, not yet written as events
  std::uint64_t FPendingOffset = 0;
  std::vector<TEvent> FDecoded;   // decoded events not yet written, in stream order
  std::vector<TEvent> FBatch;
  std::int64_t FLastTime = -1;
  std::string FText;
  std::uint8_t FLines;
  std::vector<std::pair<int, int>> FWords;
};
