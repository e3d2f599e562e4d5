#include "osc/osc_pattern.h"

#include <cstddef>
#include <vector>

namespace {

// Which address positions (0 .. size) a prefix of the pattern can reach.
using TReach = std::vector<unsigned char>;

bool Any(const TReach& Reach) {
  for (unsigned char at : Reach)
    if (at) return true;
  return false;
}

// One character that a "[...]" set (its inside, without the brackets)
// accepts. '/' is never in a set: it separates the address's parts.
bool InSet(std::string_view Set, char Character) {
  if (Character == '/') return false;
  bool negated = false;
  std::size_t at = 0;
  if (!Set.empty() && Set[0] == '!') {
    negated = true;
    at = 1;
  }
  bool found = false;
  for (; at < Set.size(); ++at) {
    // "a-z" is a range; a '-' first or last stands for itself.
    if (at + 2 < Set.size() && Set[at + 1] == '-') {
      const char low = Set[at];
      const char high = Set[at + 2];
      if (low <= Character && Character <= high) found = true;
      at += 2;
    } else if (Set[at] == Character) {
      found = true;
    }
  }
  return found != negated;
}

// Each reachable position moves on by one character that Accepts takes.
template <typename TAccepts>
TReach StepOne(const TReach& Reach, std::string_view Address, TAccepts Accepts) {
  TReach next(Reach.size(), 0);
  for (std::size_t at = 0; at < Address.size(); ++at)
    if (Reach[at] && Accepts(Address[at])) next[at + 1] = 1;
  return next;
}

// '*': from each reachable position, any run of characters without a '/'.
TReach StepStar(const TReach& Reach, std::string_view Address) {
  TReach next = Reach;
  for (std::size_t at = 0; at < Address.size(); ++at)
    if (next[at] && Address[at] != '/') next[at + 1] = 1;
  return next;
}

// "{a,b}": each reachable position moves on by any one of the strings.
TReach StepChoice(const TReach& Reach, std::string_view Address, std::string_view Choices) {
  TReach next(Reach.size(), 0);
  std::size_t start = 0;
  while (start <= Choices.size()) {
    std::size_t end = Choices.find(',', start);
    if (end == std::string_view::npos) end = Choices.size();
    const std::string_view choice = Choices.substr(start, end - start);
    for (std::size_t at = 0; at + choice.size() <= Address.size(); ++at)
      if (Reach[at] && Address.substr(at, choice.size()) == choice) next[at + choice.size()] = 1;
    start = end + 1;
  }
  return next;
}

}  // namespace

bool OscPatternMatches(std::string_view Pattern, std::string_view Address) {
  TReach reach(Address.size() + 1, 0);
  reach[0] = 1;
  for (std::size_t at = 0; at < Pattern.size() && Any(reach);) {
    const char token = Pattern[at];
    if (token == '*') {
      reach = StepStar(reach, Address);
      ++at;
    } else if (token == '?') {
      reach = StepOne(reach, Address, [](char c) { return c != '/'; });
      ++at;
    } else if (token == '[' || token == '{') {
      const std::size_t close = Pattern.find(token == '[' ? ']' : '}', at + 1);
      if (close == std::string_view::npos) return false;
      const std::string_view inside = Pattern.substr(at + 1, close - at - 1);
      reach = token == '[' ? StepOne(reach, Address, [inside](char c) { return InSet(inside, c); })
                           : StepChoice(reach, Address, inside);
      at = close + 1;
    } else {
      reach = StepOne(reach, Address, [token](char c) { return c == token; });
      ++at;
    }
  }
  return reach[Address.size()] != 0;
}

bool OscPatternIsLiteral(std::string_view Pattern) {
  return Pattern.find_first_of("?*[]{}") == std::string_view::npos;
}
