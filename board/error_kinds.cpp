/*
 * Groups error messages by a key in which words holding a digit become "#", and keeps one row per
 * key with a running count and the latest message and time. Both ways of adding go through KindOf,
 * which finds the row or appends one, so rows stay in first-seen order.
 */
#include "board/error_kinds.h"

#include <algorithm>
#include <cctype>

namespace {

bool IsDigit(char Character) { return std::isdigit(static_cast<unsigned char>(Character)) != 0; }

}  // namespace

std::string ErrorKindKey(std::string_view Message) {
  std::string Key;
  std::size_t Start = 0;
  // With <=, a message ending in a space gets one more pass for its empty last word, so the key
  // keeps that space.
  while (Start <= Message.size()) {
    const std::size_t End = std::min(Message.find(' ', Start), Message.size());
    const std::string_view Word = Message.substr(Start, End - Start);
    if (Start > 0) Key += ' ';
    Key += std::any_of(Word.begin(), Word.end(), IsDigit) ? std::string_view("#") : Word;
    Start = End + 1;
  }
  return Key;
}

// The reference points into FKinds and is good only until the next row is appended.
TErrorKind& TErrorKinds::KindOf(const std::string& Key) {
  const auto Found = std::find_if(FKinds.begin(), FKinds.end(), [&](const TErrorKind& Kind) { return Kind.Key == Key; });
  if (Found != FKinds.end()) return *Found;
  FKinds.push_back(TErrorKind{Key, {}, 0, 0, {}, true});
  return FKinds.back();
}

void TErrorKinds::Add(std::uint64_t Offset, const std::string& Message, const std::string& Time) {
  TErrorKind& Kind = KindOf(ErrorKindKey(Message));
  ++Kind.Count;
  Kind.LatestMessage = Message;
  Kind.LatestOffset = Offset;
  Kind.LatestTime = Time;
}

void TErrorKinds::AddUntold(std::uint64_t Count, const std::string& Time) {
  if (Count == 0) return;
  // A key no message gives: messages hold no line breaks.
  TErrorKind& Kind = KindOf("\n");
  Kind.TextKnown = false;
  Kind.Count += Count;
  Kind.LatestMessage = "errors whose text was not kept (they came faster than the window looked)";
  Kind.LatestTime = Time;
}
