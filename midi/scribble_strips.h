// What the LCD of a Mackie Control surface shows of the mixer: two lines of
// 56 characters, seven above each of the eight strips. A strip that carries
// a fader shows its name on the top line ("Ch. 1" .. "Ch. 4" on strips 1 to
// 4, "Mon" on strip 5) and its gain in dB on the bottom line (the number,
// the decimal separator the window's), or "MUTED" while the outputs are
// muted; strips 6 to 8 stay blank. The master strip has no cell of its own
// on this LCD, so the sum's name and gain are not shown there. Each text is
// centred in its cell, so that neighbouring texts never run together.
//
// The LCD is written with <header> 12 oo cc.. F7: oo the offset of the first
// character (0 .. 0x37 the top line, 0x38 .. 0x6F the bottom line), cc the
// characters (7-bit ASCII). TScribbleShown sends only the cells that differ
// from what the LCD was last sent. Plain C++ and Qt Core's strings.
#pragma once

#include <QString>
#include <optional>
#include <string>

#include "mixer/mixer_state.h"

namespace mackie {

constexpr int kLcdCellWidth = 7;
constexpr int kLcdStrips = 8;
constexpr int kLcdLineSize = kLcdCellWidth * kLcdStrips;  // 56
constexpr int kLcdSize = 2 * kLcdLineSize;

// The LCD's 112 characters for Picture, the gains with DecimalPoint (its
// first character; one outside 7-bit ASCII is shown as ".").
std::string ScribbleText(const TMixerState& Picture, const QString& DecimalPoint);
// The message that writes Text (7-bit ASCII) at Offset of Model's LCD.
std::string LcdBytes(int Model, int Offset, const std::string& Text);
// The whole LCD blank.
std::string BlankLcdBytes(int Model);

class TScribbleShown {
public:
  // The messages that bring the LCD from what it last showed to Text: every
  // cell that differs, one message each; the whole LCD at once when what it
  // shows is unknown. Text is kept as shown.
  std::string Show(int Model, const std::string& Text);
  // What the LCD shows is unknown (a new connection, a port taken again).
  void Forget() { FShown.reset(); }

private:
  std::optional<std::string> FShown;
};

}  // namespace mackie
