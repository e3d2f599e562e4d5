/*
 * Each event is worded straight into FPending and closed by EndLine, which decides whether to
 * write now or go on gathering. WritePending hands the text to the sink if there is one, otherwise
 * to the stream; Flush also empties the stream's own buffer.
 */
#include "board/trace_printer.h"

#include "board/board_report.h"
#include "board/text_format.h"

namespace {

// Lines gathered before they are written without being asked.
constexpr std::size_t WriteThreshold = 1u << 16;
// A minimum width: offset 1234567 is printed with all seven digits.
constexpr std::size_t OffsetDigits = 6;

}  // namespace

TTracePrinter::~TTracePrinter() { Flush(); }

void TTracePrinter::OnFrame(std::uint64_t Offset, const std::string& Description) {
  board_report::AppendFrameLine(FPending, Offset, Description);
  EndLine();
}

void TTracePrinter::OnError(const TBoardError& Error) {
  board_report::AppendErrorLine(FPending, Error);
  EndLine();
}

void TTracePrinter::OnWarning(const TBoardError& Warning) {
  board_report::AppendWarningLine(FPending, Warning);
  EndLine();
}

void TTracePrinter::OnReply(std::uint64_t Offset, std::string_view Bytes) {
  FPending += '@';
  text_format::AppendZeroPadded(FPending, Offset, OffsetDigits);
  FPending += " from the board, ";
  text_format::AppendDecimal(FPending, Bytes.size());
  FPending += Bytes.size() == 1 ? " byte:" : " bytes:";
  for (const char Byte : Bytes) {
    FPending += ' ';
    text_format::AppendHex(FPending, static_cast<unsigned char>(Byte), 2);
  }
  EndLine();
}

void TTracePrinter::WritePending() {
  if (FPending.empty()) return;
  if (FSink)
    FSink->TakeLines(FPending);
  else
    std::fwrite(FPending.data(), 1, FPending.size(), FOut);
  FPending.clear();
}

void TTracePrinter::Flush() {
  WritePending();
  if (FOut) std::fflush(FOut);
}

void TTracePrinter::EndLine() {
  // The size is checked only after a line end, so a piece passed on at the threshold holds whole
  // lines, as TTraceSink requires.
  FPending += '\n';
  if (FFlushEachLine) {
    Flush();
  } else if (FPending.size() >= WriteThreshold) {
    WritePending();
  }
}
