#include "board/trace_printer.h"

#include "board/board_report.h"

void TTracePrinter::OnFrame(std::uint64_t Offset, const std::string& Description) {
  PrintLine(board_report::FrameLine(Offset, Description));
}

void TTracePrinter::OnError(const TBoardError& Error) { PrintLine(board_report::ErrorLine(Error)); }

void TTracePrinter::PrintLine(const std::string& Line) {
  std::fputs(Line.c_str(), FOut);
  std::fputc('\n', FOut);
  std::fflush(FOut);
}
