// The bytes of the stream around a frame or an error, as a hex dump: sixteen
// bytes a line, each line with its offset and the bytes as text, the frame's
// bytes (or the error's byte) marked, and a line above that says what is
// marked, in words for screen readers too. The bytes come from the stream's
// bytes (a live board's latest, or the capture's file); bytes no longer kept
// are said to be so. Qt Widgets.
#pragma once

#include <QWidget>
#include <cstdint>
#include <vector>

#include "board/stream_bytes.h"

class QLabel;
class QPlainTextEdit;

class THexView : public QWidget {
  Q_OBJECT

public:
  static constexpr int BytesPerLine = 16;
  // Lines shown before the marked bytes' first line, and in all.
  static constexpr int LinesBefore = 8;
  static constexpr int LinesShown = 40;

  explicit THexView(QWidget* Parent = nullptr);
  // Shows the bytes around Offset, marking Length bytes from it (one byte
  // for Length 0: an error's).
  void ShowAround(const TStreamBytes& Bytes, std::uint64_t Offset, std::uint64_t Length);
  // The dump's text and what the line above it says.
  QString DumpText() const;
  QString Caption() const;
  // The marked bytes' span in the dump's text, for tests: the first
  // character and the character after the last.
  std::pair<int, int> MarkedSpan() const { return FMarked; }
  // The marked bytes as the dump shows them ("1B 00 F1"), across its lines.
  QString MarkedText() const;

private:
  QLabel* FCaption;
  QPlainTextEdit* FDump;
  std::pair<int, int> FMarked{0, 0};
  std::vector<std::pair<int, int>> FSpans;  // the marked bytes of each line
};
