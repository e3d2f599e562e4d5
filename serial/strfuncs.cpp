#include "serial/strfuncs.h"

void SplitFirst(const std::string& Text, char Separator, std::string& Rest, std::string& Head) {
  // Copy first: writing the outputs must not change the text being split.
  const std::string Source = Text;
  Rest.clear();
  Head.clear();
  if (Source.empty()) return;

  const std::size_t Position = Source.find(Separator);
  if (Position == std::string::npos) {
    Head = Source;
    return;
  }
  Head = Source.substr(0, Position);
  Rest = Source.substr(Position + 1);
}
