/*
 * Draws a hex dump of the stream's kept bytes around a frame or an error and highlights the bytes
 * in question. ShowAround picks a line-aligned start, reads one window of bytes and builds the
 * text line by line, noting for each line which characters the marked bytes take. Those spans are
 * positions in the finished text: they drive the highlighting and MarkedText, so text and spans
 * must change together.
 */
#include "board/hex_view.h"

#include <QFontDatabase>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "board/text_format.h"

namespace {

constexpr int OffsetDigits = 8;
constexpr int HexColumn = OffsetDigits + 2;  // the first byte's column in a line
constexpr int CharsPerByte = 3;              // two hex digits and a space
constexpr int GroupGap = 1;                  // an extra space after the eighth byte
constexpr int GroupBytes = 8;
constexpr unsigned char FirstPrintable = 0x20;
constexpr unsigned char LastPrintable = 0x7E;

// Has to agree with the layout DumpLine writes, or the marks land on the wrong characters. Byte 0
// is at column 10, byte 7 at 31 and byte 8, past the gap, at 35.
int ColumnOfByte(int Index) { return HexColumn + Index * CharsPerByte + (Index >= GroupBytes ? GroupGap : 0); }

std::string DumpLine(std::uint64_t Offset, std::string_view Bytes) {
  std::string Line;
  text_format::AppendHex(Line, Offset, OffsetDigits);
  Line += "  ";
  for (int i = 0; i < THexView::BytesPerLine; ++i) {
    if (i == GroupBytes) Line += ' ';
    if (i < static_cast<int>(Bytes.size())) {
      text_format::AppendHex(Line, static_cast<unsigned char>(Bytes[static_cast<std::size_t>(i)]), 2);
      Line += ' ';
    } else {
      // As wide as a byte with its space, so the text part of a short last line stays aligned with
      // the lines above.
      Line += "   ";
    }
  }
  Line += " |";
  for (const char Byte : Bytes) {
    const auto Value = static_cast<unsigned char>(Byte);
    // One character for each byte, and no control character, so a byte such as a newline cannot
    // break the line.
    Line += Value >= FirstPrintable && Value <= LastPrintable ? Byte : '.';
  }
  Line += '|';
  return Line;
}

}  // namespace

THexView::THexView(QWidget* Parent) : QWidget(Parent), FCaption(new QLabel(this)), FDump(new QPlainTextEdit(this)) {
  FCaption->setObjectName("hexCaption");
  FCaption->setWordWrap(true);
  FCaption->setText("Select a frame or an error to see its bytes.");
  FDump->setObjectName("hexDump");
  FDump->setAccessibleName("Bytes of the stream");
  FDump->setReadOnly(true);
  FDump->setLineWrapMode(QPlainTextEdit::NoWrap);
  FDump->setTabChangesFocus(true);
  FDump->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  auto* Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->addWidget(FCaption);
  Layout->addWidget(FDump, 1);
}

QString THexView::DumpText() const { return FDump->toPlainText(); }

QString THexView::Caption() const { return FCaption->text(); }

QString THexView::MarkedText() const {
  const QString Dump = DumpText();
  QStringList Parts;
  for (const auto& [Start, End] : FSpans) Parts << Dump.mid(Start, End - Start);
  // Joining and simplifying turns the double space after the eighth byte, and the breaks between
  // lines, into single spaces.
  return Parts.join(' ').simplified();
}

void THexView::ShowAround(const TStreamBytes& Bytes, std::uint64_t Offset, std::uint64_t Length) {
  const QLocale Locale = QLocale::system();
  // An error has length 0 but still marks the one byte it stands at.
  const std::uint64_t Marked = std::max<std::uint64_t>(Length, 1);
  const std::uint64_t Begin = Bytes.Begin();
  const std::uint64_t End = Bytes.End();
  FDump->clear();
  // Reset before the early return below, so that MarkedText does not use old positions on the
  // emptied dump.
  FMarked = {0, 0};
  FSpans.clear();
  const QString Where = Length == 0 ? QString("the byte at offset %1").arg(Locale.toString(static_cast<qulonglong>(Offset)))
                                    : QString("the frame's %1 bytes from offset %2")
                                          .arg(Locale.toString(static_cast<qulonglong>(Length)),
                                               Locale.toString(static_cast<qulonglong>(Offset)));
  // True when no marked byte is kept. With Begin at 100, a frame of 4 bytes from 96 is gone, while
  // one of 5 still has its last byte. Length 0 exactly at End is let through: it stands for the
  // end of the stream.
  if (Offset + Marked <= Begin || (Offset >= End && !(Length == 0 && Offset == End))) {
    FCaption->setText(Where + ": no longer kept (the bytes kept are offsets " +
                      Locale.toString(static_cast<qulonglong>(Begin)) + " to " +
                      Locale.toString(static_cast<qulonglong>(End)) + ")");
    return;
  }
  const std::uint64_t FirstLine = Offset / BytesPerLine;
  // Both candidates are multiples of BytesPerLine, so the view starts on a line boundary. The test
  // against LinesBefore keeps the unsigned subtraction from wrapping near the start of the stream.
  const std::uint64_t From =
      std::max<std::uint64_t>((FirstLine > LinesBefore ? FirstLine - LinesBefore : 0) * BytesPerLine, Begin / BytesPerLine * BytesPerLine);
  // Begin may lie in the middle of the first line, so reading starts at the later of the two
  // offsets.
  const std::string Shown = Bytes.Read(std::max(From, Begin), static_cast<std::size_t>(LinesShown) * BytesPerLine);
  std::string Text;
  int MarkStart = -1, MarkEnd = -1;
  std::vector<std::pair<int, int>>& Spans = FSpans;
  Spans.clear();
  for (std::uint64_t Line = From; Line < std::max(From, Begin) + Shown.size(); Line += BytesPerLine) {
    const std::uint64_t LineFirst = std::max(Line, Begin);
    const std::size_t At = static_cast<std::size_t>(LineFirst - std::max(From, Begin));
    // A whole line, less what precedes Begin on the first line and what was not read on the last.
    const std::size_t Count = std::min<std::size_t>(static_cast<std::size_t>(Line + BytesPerLine - LineFirst), Shown.size() - At);
    // A first line that begins before the bytes kept is padded on its left.
    std::string LineText = DumpLine(Line, std::string(static_cast<std::size_t>(LineFirst - Line), ' ') + Shown.substr(At, Count));
    int LineStart = -1, LineEnd = -1;
    for (std::uint64_t Byte = Line; Byte < Line + BytesPerLine; ++Byte) {
      // Only bytes that are both marked and read count, so a frame partly let go or running past
      // the window is marked where it shows.
      if (Byte < Offset || Byte >= Offset + Marked || Byte < LineFirst || Byte >= LineFirst + Count) continue;
      const int Position = static_cast<int>(Text.size()) + ColumnOfByte(static_cast<int>(Byte - Line));
      if (LineStart < 0) LineStart = Position;
      // Ends after the two digits, without the space. Marked bytes 2 to 4 of a line span columns
      // 16 to 24, the end not included.
      LineEnd = Position + 2;
    }
    if (LineStart >= 0) {
      // One span for each line keeps the highlight off the text part and the next line's offset.
      Spans.emplace_back(LineStart, LineEnd);
      if (MarkStart < 0) MarkStart = LineStart;
      MarkEnd = LineEnd;
    }
    Text += LineText;
    Text += '\n';
  }
  if (!Text.empty()) Text.pop_back();
  // Latin-1 gives one character for each byte, so sizes counted in Text are also positions in the
  // document.
  FDump->setPlainText(QString::fromLatin1(Text.data(), static_cast<qsizetype>(Text.size())));
  QString Caption = "Marked: " + Where;
  if (Offset + Marked > std::max(From, Begin) + Shown.size()) Caption += " (it goes on past the end of the view)";
  if (Length == 0 && Offset >= End) Caption = "Marked: the end of the stream, offset " + Locale.toString(static_cast<qulonglong>(Offset));
  FCaption->setText(Caption);
  // No marked byte was drawn, as at the end of the stream; FMarked keeps its empty range.
  if (MarkStart < 0) return;
  // Runs from the first mark to the last and so takes in what lies between on the lines; FSpans
  // has the exact parts.
  FMarked = {MarkStart, MarkEnd};
  QList<QTextEdit::ExtraSelection> Marks;
  for (const auto& [Start, Stop] : Spans) {
    QTextEdit::ExtraSelection Mark;
    Mark.cursor = QTextCursor(FDump->document());
    Mark.cursor.setPosition(Start);
    Mark.cursor.setPosition(Stop, QTextCursor::KeepAnchor);
    Mark.format.setBackground(palette().highlight());
    Mark.format.setForeground(palette().highlightedText());
    Marks.append(Mark);
  }
  FDump->setExtraSelections(Marks);
  QTextCursor Cursor(FDump->document());
  // Placed without selecting anything, so the marks keep their own colours; centerCursor then
  // scrolls to this position.
  Cursor.setPosition(MarkStart);
  FDump->setTextCursor(Cursor);
  FDump->centerCursor();
}
