// What the board holds after the bytes it has received: the device address,
// the mute state, the coefficients, the program image, both codecs' register
// files, and counts of frames and errors.
//
// TBoardModel owns a TStreamDecoder and a TCodecSampler and interprets their
// output as the board does: payload A, 02, 00, M mutes (M = 01) or unmutes
// (M = 00); payload A, 00, N (16 bits, high byte first), words (32 bits, least
// significant byte first) writes the words at address N, where 0x2000 holds a
// coefficient value, a write of 0x100 + i to 0x2020 copies that value into
// coefficient i, and every other address is program memory. A payload that
// fits none of these is an error and changes nothing. Only frames for this
// processor (address 0xF1) are applied, as the processor takes only those;
// a frame for another device is told ("frame for device 0x22, not this
// processor: ignored") and counted, and changes nothing. An index frame with
// no value frame before it, and a value frame after a value frame, are
// applied as the processor applies them (the index takes the value held at
// 0x2000; the later value replaces the earlier) and reported as warnings,
// since the mixer always sends a value frame and then its index frame. The
// errors that a codec frame's line states make are told after that frame. Everything it stores is
// bounded, whatever the input. The text of a frame is made only for an
// observer, that of an error only while it is kept or observed. Plain C++.
#pragma once

#include <array>
#include <deque>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board/board_limits.h"
#include "board/codec_sampler.h"
#include "board/stream_decoder.h"

struct TBoardError {
  std::uint64_t Offset = 0;
  std::string Message;
};

struct TProgramImage {
  std::uint16_t Start = 0;
  std::vector<std::uint32_t> Words;
};

struct TBoardState {
  static constexpr std::size_t MaxProgramWords = board_limits::ProgramWords;
  // Errors kept with their text; ErrorCount counts all of them.
  static constexpr std::size_t MaxStoredErrors = board_limits::StoredErrors;

  std::optional<std::uint8_t> Address;             // of the latest command understood
  std::optional<bool> Muted;                       // none until a mute frame
  std::optional<std::int32_t> CoefficientValue;    // the value held at 0x2000
  std::map<int, std::int32_t> Coefficients;        // only those written
  std::optional<TProgramImage> Program;            // the latest program load
  std::array<std::map<int, int>, TCodecSampler::CodecCount> CodecRegisters;  // only those written
  // For each codec and register, the bits that its latest change of value
  // turned over (0 before a change).
  static constexpr std::size_t RegisterNumbers = 1u << (TCodecSampler::WordBits - TCodecSampler::RegisterShift);
  std::array<std::array<int, RegisterNumbers>, TCodecSampler::CodecCount> CodecChangedBits{};
  std::uint64_t CommandFrames = 0;
  std::uint64_t CodecFrames = 0;
  std::uint64_t IgnoredFrames = 0;                 // command frames for another device (in CommandFrames)
  std::uint64_t ErrorCount = 0;
  std::vector<TBoardError> Errors;                 // the first MaxStoredErrors
  // Frames applied as the processor applies them, though the mixer never
  // sends them so; WarningCount counts all, Warnings keeps the first ones.
  std::uint64_t WarningCount = 0;
  std::vector<TBoardError> Warnings;               // the first MaxStoredErrors
  std::deque<TBoardError> RecentErrors;            // the latest, as many as the model was asked to keep
};

// What the frame being told of was, for observers that show frames by kind
// or need their bytes (the frame log, the waveform export).
struct TFrameFacts {
  enum class TKind { Mute, CoefficientValue, Coefficient, ProgramLoad, Codec, Ignored };
  TKind Kind = TKind::Mute;
  std::uint64_t Length = 0;   // bytes on the wire, from its first byte to its last
  int Index = 0;              // Coefficient: the coefficient stored
  std::int32_t Value = 0;     // CoefficientValue, Coefficient: the value
  bool MuteOn = false;        // Mute
  bool ValueKnown = true;     // Coefficient: false when no value had been written
};

// Told of every frame the model applied and of every error, in stream order.
class TBoardObserver {
public:
  virtual ~TBoardObserver() = default;
  // Offset is that of the frame's first byte; Description says what it did.
  virtual void OnFrame(std::uint64_t Offset, const std::string& Description) = 0;
  virtual void OnError(const TBoardError& Error) = 0;
  // A frame applied, but not as the mixer sends it; told after its frame.
  virtual void OnWarning(const TBoardError& Warning) { (void)Warning; }
};

class TBoardModel : private TStreamListener, private TCodecListener {
public:
  // The address of the board's audio processor: the one device it applies.
  static constexpr std::uint8_t ProcessorAddress = 0xF1;

  TBoardModel();
  ~TBoardModel() override;
  TBoardModel(const TBoardModel&) = delete;
  TBoardModel& operator=(const TBoardModel&) = delete;

  // Observer is not owned; nullptr (the default) tells no one.
  void SetObserver(TBoardObserver* Observer) { FObserver = Observer; }
  // Keeps the latest Count errors in State().RecentErrors (none by default).
  void KeepRecentErrors(std::size_t Count);
  // Decodes Bytes as the continuation of the stream and applies every frame.
  void Feed(std::string_view Bytes);
  // The stream has ended: a frame still open is an error (see TStreamDecoder).
  void Finish();
  const TBoardState& State() const { return FState; }
  // The facts of the frame being told of; valid during OnFrame.
  const TFrameFacts& ToldFrame() const { return FTold; }
  // Where the first byte stands that may still belong to a frame not yet
  // told (the frame open, or a 1B just read); the offset of the next byte
  // when none is open. Nothing before it is told any more, errors aside.
  std::uint64_t SettledOffset() const { return FDecoder.OpenFrameOffset(); }
  // Starts the frame, error and warning counts afresh and forgets the errors
  // and warnings kept;
  // the board's state (address, mute, coefficients, program, registers) and
  // the decoding of the stream go on as they were.
  void ClearCounts();

private:
  void OnCommandFrame(std::uint64_t Offset, std::string_view Payload) override;
  void OnCodecFrame(std::uint64_t Offset, std::string_view LineStates) override;
  void OnStreamError(std::uint64_t Offset, const std::string& Message) override;
  void OnRegisterWrite(std::uint64_t Offset, int Codec, int Register, int Value) override;
  void OnCodecError(std::uint64_t Offset, const std::string& Message) override;

  // What a command frame did, and why one fits no command: the facts their
  // texts are made of, so that a text is made only when someone reads it.
  struct TCommandEffect;
  struct TCommandFault;

  // Each applies the frame and returns true with Effect filled in, or returns
  // false with Fault filled in and the state unchanged.
  bool ApplyCommand(std::string_view Payload, TCommandEffect& Effect, TCommandFault& Fault);
  bool ApplyMute(std::string_view Payload, TCommandEffect& Effect, TCommandFault& Fault);
  bool ApplyWrite(std::string_view Payload, TCommandEffect& Effect, TCommandFault& Fault);
  // The words of a write to program memory; kept apart from the coefficient
  // writes, which are most of the stream and so want a short path.
  bool ApplyProgramLoad(std::string_view Payload, std::uint16_t Address, std::size_t WordCount, TCommandEffect& Effect,
                        TCommandFault& Fault);
  bool ApplyCoefficientIndex(std::uint32_t Word, TCommandEffect& Effect, TCommandFault& Fault);
  void StoreCoefficient(int Index, std::int32_t Value);
  // The entry of coefficient Index, made when it is not there yet.
  [[gnu::noinline]] std::map<int, std::int32_t>::iterator NewCoefficient(int Index);
  // The frame fits no command: counts the error and keeps or tells its text.
  [[gnu::noinline]] void ReportFault(std::uint64_t Offset, std::string_view Payload, const TCommandFault& Fault);
  // Tells the observer what the frame did.
  [[gnu::noinline]] void TellFrame(std::uint64_t Offset, const TCommandEffect& Effect, std::uint64_t Length);
  // Counts one more error; true when its text is wanted, because it will be
  // kept or the observer is told. Then RecordError keeps and tells it.
  bool CountError();
  void RecordError(const TBoardError& Error);
  [[gnu::noinline]] void ReportIgnored(std::uint64_t Offset, std::uint8_t Address, std::uint64_t Length);
  [[gnu::noinline]] void ReportWarning(std::uint64_t Offset, std::string Message);

  TBoardState FState;
  TStreamDecoder FDecoder;
  TCodecSampler FSampler;
  TBoardObserver* FObserver = nullptr;
  std::size_t FRecentErrorLimit = 0;
  // The entries of the usual coefficients in FState.Coefficients, once written.
  static constexpr std::size_t KeptCoefficientEntries = 16;
  std::array<std::map<int, std::int32_t>::iterator, KeptCoefficientEntries> FCoefficientEntries;
  // The entries of every register of both codecs in FState.CodecRegisters,
  // once written; a register number has the word's bits above the value.
  static constexpr std::size_t CodecRegisterCount = TBoardState::RegisterNumbers;
  std::array<std::array<std::map<int, int>::iterator, CodecRegisterCount>, TCodecSampler::CodecCount> FRegisterEntries;
  // The writes of the codec frame being applied, for its description; only
  // gathered while there is an observer.
  std::string FCodecWrites;
  // The errors of the codec frame being applied, told after its frame.
  std::vector<TBoardError> FCodecErrors;
  // The latest coefficient frame for this processor was a value frame, whose
  // value no index frame has taken yet.
  bool FValueWaiting = false;
  // The description of the frame being told, its storage kept between frames.
  std::string FText;
  TFrameFacts FTold;
};
