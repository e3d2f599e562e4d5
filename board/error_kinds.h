// The board's stream errors grouped by kind, for the window: how often each
// kind came, and where and when the latest one did. Two errors are of one
// kind when their messages differ only in their numbers (offsets, byte
// values, counts, a codec's number): "byte 41 between frames ..." and "byte
// 7E between frames ..." are one kind. Kinds are listed in the order they
// first came. Plain C++; bounded by the number of kinds the decoder and the
// model can tell (a few dozen), not by the number of errors.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct TErrorKind {
  std::string Key;            // the message with each number as "#"
  std::string LatestMessage;  // the latest error's message, whole
  std::uint64_t Count = 0;
  std::uint64_t LatestOffset = 0;
  std::string LatestTime;  // when the latest one was seen, as the caller wrote it
  bool TextKnown = true;   // false for the row of errors whose text was not kept
};

// Message with every word that holds a digit replaced by "#".
std::string ErrorKindKey(std::string_view Message);

class TErrorKinds {
public:
  // Counts one error of its kind, seen at Time.
  void Add(std::uint64_t Offset, const std::string& Message, const std::string& Time);
  // Counts Count errors whose text was not kept (more came between two
  // looks than the model keeps), in a kind of their own.
  void AddUntold(std::uint64_t Count, const std::string& Time);
  void Clear() { FKinds.clear(); }
  const std::vector<TErrorKind>& Kinds() const { return FKinds; }

private:
  TErrorKind& KindOf(const std::string& Key);
  std::vector<TErrorKind> FKinds;
};
