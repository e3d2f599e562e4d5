/*
 * Lays the mixer's state out as one 112-character picture and turns it into SysEx messages for the
 * LCD. ScribbleText builds the whole picture afresh; TScribbleShown::Show compares it cell by cell
 * with the previous one and wraps what differs through LcdBytes. Both use the same cell grid, so
 * an index into the text is also its LCD offset.
 */
#include "midi/scribble_strips.h"

#include "mixer/gain_law.h"
#include "midi/mackie_host.h"
#include "midi/mixer_controls.h"

namespace mackie {
namespace {

constexpr char kLcdWrite = 0x12;
constexpr char kSysexEnd = static_cast<char>(0xF7);

// The strip (0 .. 7) of each fader that has one, in the window's order: the
// sum is on the master strip, which has no cell.
constexpr int kNoCell = -1;
constexpr int kCellOfFader[kMixerFaderCount] = {0, 1, 2, 3, kNoCell, 4};
constexpr const char* kNames[kMixerFaderCount] = {"Ch. 1", "Ch. 2", "Ch. 3", "Ch. 4", "Sum", "Mon"};
constexpr const char* kMuted = "MUTED";
constexpr const char* kUnit = " dB";

void Put(std::string& Text, int Line, int Cell, const std::string& Value) {
  const std::string shown = Value.substr(0, kLcdCellWidth);
  const std::size_t at = static_cast<std::size_t>(Line * kLcdLineSize + Cell * kLcdCellWidth) +
                         (kLcdCellWidth - shown.size()) / 2;
  Text.replace(at, shown.size(), shown);
}

// The label's number without its unit: "-24.0".
std::string GainText(int Position, const QString& DecimalPoint) {
  QString label = LevelLabel(LevelOfPosition(Position), DecimalPoint);
  if (label.endsWith(kUnit)) label.chop(static_cast<int>(std::char_traits<char>::length(kUnit)));
  std::string text;
  // A data byte inside SysEx must stay below 0x80, so any other character becomes a dot.
  for (const QChar c : label) text += c.unicode() < 0x80 ? static_cast<char>(c.unicode()) : '.';
  return text;
}

}  // namespace

std::string ScribbleText(const TMixerState& Picture, const QString& DecimalPoint) {
  const QString point = DecimalPoint.isEmpty() ? QStringLiteral(".") : DecimalPoint.left(1);
  std::string text(kLcdSize, ' ');
  for (int index = 0; index < kMixerFaderCount; ++index) {
    const int cell = kCellOfFader[index];
    if (cell == kNoCell) continue;
    Put(text, 0, cell, kNames[index]);
    Put(text, 1, cell, Picture.Muted ? kMuted : GainText(Picture.Positions[index], point));
  }
  return text;
}

std::string LcdBytes(int Model, int Offset, const std::string& Text) {
  return SysexHeader(Model) + kLcdWrite + static_cast<char>(Offset) + Text + kSysexEnd;
}

std::string BlankLcdBytes(int Model) { return LcdBytes(Model, 0, std::string(kLcdSize, ' ')); }

// Text must hold all 112 characters. The caller has to send what is returned, since Text counts as
// shown from then on; a new gain on channel 1 alone gives one message at offset 56.
std::string TScribbleShown::Show(int Model, const std::string& Text) {
  std::string bytes;
  if (!FShown) {
    bytes = LcdBytes(Model, 0, Text);
  } else {
    for (int at = 0; at < kLcdSize; at += kLcdCellWidth) {
      const std::string cell = Text.substr(static_cast<std::size_t>(at), kLcdCellWidth);
      if (FShown->compare(static_cast<std::size_t>(at), kLcdCellWidth, cell) != 0) bytes += LcdBytes(Model, at, cell);
    }
  }
  FShown = Text;
  return bytes;
}

}  // namespace mackie
