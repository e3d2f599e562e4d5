// Prints one line per frame and per error that the board model reports, to
// a stdio stream, flushed line by line so that a reader of a pipe sees each
// frame as it is decoded. Relies on board_report for the wording.
#pragma once

#include <cstdio>

#include "board/board_model.h"

class TTracePrinter : public TBoardObserver {
public:
  // Out is not owned and must stay open while the printer is in use.
  explicit TTracePrinter(std::FILE* Out) : FOut(Out) {}

  void OnFrame(std::uint64_t Offset, const std::string& Description) override;
  void OnError(const TBoardError& Error) override;

private:
  void PrintLine(const std::string& Line);

  std::FILE* FOut;
};
