// The frame log: one entry per frame the board applied and per error and
// warning, in stream order, with the time its first byte came, its offset
// and length and what it did ("coefficient 9 (sum gain) := ..."). Bounded:
// it keeps the newest Capacity entries and counts the older ones it let go.
// Each entry has a kind for the window's filters; a coefficient's value
// frame takes the kind of the index frame after it (a selector of the
// monitor route or another coefficient). The bytes themselves are not kept
// here: the views read them from the stream's bytes (stream_bytes.h) when
// they are shown. Plain C++; an observer of the board model.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "board/board_model.h"
#include "board/stream_bytes.h"

enum class TLogKind { Coefficient, Selector, Mute, Program, Codec, Error, Other };
inline constexpr int LogKindCount = 7;

struct TLogEntry {
  TLogKind Kind = TLogKind::Other;
  bool Warning = false;       // an Error entry that is a warning
  double TimeNs = 0;          // when its first byte came (stream_bytes.h)
  std::uint64_t Offset = 0;
  std::uint64_t Length = 0;   // on the wire; 0 for an error, which stands at one byte
  std::string Text;
};

class TFrameLog : public TBoardObserver {
public:
  static constexpr std::size_t DefaultCapacity = 10000;
  static constexpr std::size_t MinCapacity = 100;
  static constexpr std::size_t MaxCapacity = 1000000;

  // Model and Bytes (the stream's bytes, for the times) are not owned and
  // must outlive the log; the log does not observe the model by itself.
  TFrameLog(const TBoardModel& Model, const TStreamBytes& Bytes, std::size_t Capacity = DefaultCapacity);

  // Keeps the newest Capacity entries from now on (clamped to
  // [MinCapacity, MaxCapacity]); older ones go at once.
  void SetCapacity(std::size_t Capacity);
  std::size_t Capacity() const { return FCapacity; }
  // Entries in order, the oldest kept first.
  const std::deque<TLogEntry>& Entries() const { return FEntries; }
  // Entries ever added; the first kept has number Added() - Entries().size().
  std::uint64_t Added() const { return FAdded; }
  std::uint64_t Dropped() const { return FAdded - FEntries.size(); }
  // The number of the entry whose kind changed last (a value frame
  // relabelled), for views that cache kinds; 0 for none.
  std::uint64_t Relabelled() const { return FRelabelled; }
  // Forgets every entry (the counts start afresh).
  void Clear();

  void OnFrame(std::uint64_t Offset, const std::string& Description) override;
  void OnError(const TBoardError& Error) override;
  void OnWarning(const TBoardError& Warning) override;

private:
  void Add(TLogEntry Entry);

  const TBoardModel& FModel;
  const TStreamBytes& FBytes;
  std::size_t FCapacity;
  std::deque<TLogEntry> FEntries;
  std::uint64_t FAdded = 0;
  std::uint64_t FRelabelled = 0;
  // The number + 1 of the latest value frame, until its index frame comes; 0 for none.
  std::uint64_t FValueEntry = 0;
};

// The kind's name in the window's filters: "coefficients", "selectors", ...
const char* LogKindName(TLogKind Kind);
