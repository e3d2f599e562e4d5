/*
 * Keeps the newest bytes of a stream in a ring, each at its stream offset modulo the capacity.
 * Append writes there and advances the end; Read copies back from the same places. Offsets count
 * overwritten bytes too.
 */
#include "board/stream_history.h"

#include <algorithm>
#include <cstring>

// A capacity of 0 becomes 1, so the modulo never divides by zero.
TStreamHistory::TStreamHistory(std::size_t Capacity)
    : FRing(std::make_unique_for_overwrite<char[]>(std::max<std::size_t>(Capacity, 1))),
      FCapacity(std::max<std::size_t>(Capacity, 1)) {}

void TStreamHistory::Append(std::string_view Bytes, double TimeNs) {
  if (Bytes.empty()) return;
  FTiming.Anchor(FEnd, TimeNs);
  const std::size_t Capacity = FCapacity;
  // Only the latest Capacity bytes of a piece can stay.
  if (Bytes.size() > Capacity) {
    // Skipped bytes still count, keeping later offsets true.
    FEnd += Bytes.size() - Capacity;
    Bytes.remove_prefix(Bytes.size() - Capacity);
  }
  while (!Bytes.empty()) {
    // With capacity 8 and FEnd 6, five bytes go as two at 6, then three at 0.
    const std::size_t At = static_cast<std::size_t>(FEnd % Capacity);
    const std::size_t Piece = std::min(Bytes.size(), Capacity - At);
    std::memcpy(FRing.get() + At, Bytes.data(), Piece);
    FEnd += Piece;
    Bytes.remove_prefix(Piece);
  }
  FKept = static_cast<std::size_t>(std::min<std::uint64_t>(FEnd, Capacity));
  // Needs the new FKept, which Begin() subtracts.
  FTiming.ForgetBefore(Begin());
}

std::string TStreamHistory::Read(std::uint64_t Offset, std::size_t Count) const {
  // A start already forgotten gives nothing, not the part still held.
  if (Offset < Begin() || Offset >= FEnd) return {};
  const std::size_t Capacity = FCapacity;
  Count = static_cast<std::size_t>(std::min<std::uint64_t>(Count, FEnd - Offset));
  std::string Bytes;
  Bytes.reserve(Count);
  while (Count > 0) {
    const std::size_t At = static_cast<std::size_t>(Offset % Capacity);
    const std::size_t Piece = std::min(Count, Capacity - At);
    Bytes.append(FRing.get() + At, Piece);
    Offset += Piece;
    Count -= Piece;
  }
  return Bytes;
}
