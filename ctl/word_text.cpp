/*
 * Puts what platform::LegibleText makes of a word between single quotes, for use in messages.
 */
#include "ctl/word_text.h"

#include "platform/device_name.h"

std::string QuotedWord(std::string_view Word) {
  std::string Quoted;
  const std::string Shown = platform::LegibleText(Word);
  Quoted.reserve(Shown.size() + 2);
  Quoted += '\'';
  Quoted += Shown;
  Quoted += '\'';
  return Quoted;
}
