// Prints one line per frame and per error that the board model reports, and
// in tap mode one line per burst of bytes from the board, to a stdio stream.
// Lines are gathered and written in large pieces, so that decoding a capture
// of millions of frames costs few writes; with FlushEachLine every line is
// written as it is made (for a person watching a terminal), and Flush writes
// what is gathered (the live board calls it after each read, so that a reader
// of a pipe sees each frame promptly). The live board hands the lines to a
// TTraceSink instead, which never makes it wait. Relies on board_report for
// the wording.
//
// A write to the stream that fails (a reader gone, a full disk) is neither
// retried nor reported here: the piece it carried is lost, possibly in the
// middle of a line, later lines are still written, and the stream's error
// indicator stays set for the caller to check (ferror), as the capture
// decoding does after every read. A sink takes whole lines and never fails
// here; what it cannot write is its own affair (trace_output.h).
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "board/board_model.h"

// Where the live board's trace lines go: Lines is one or more whole lines,
// each ending in '\n'. TakeLines returns at once, whatever the reader does.
class TTraceSink {
public:
  virtual ~TTraceSink() = default;
  virtual void TakeLines(std::string_view Lines) = 0;
};

class TTracePrinter : public TBoardObserver {
public:
  // Out is not owned and must stay open while the printer is in use.
  explicit TTracePrinter(std::FILE* Out, bool FlushEachLine = false) : FOut(Out), FFlushEachLine(FlushEachLine) {}
  // The lines go to Sink (not owned; it must outlive the printer) in large
  // pieces and at each Flush.
  explicit TTracePrinter(TTraceSink& Sink) : FSink(&Sink) {}
  ~TTracePrinter() override;
  TTracePrinter(const TTracePrinter&) = delete;
  TTracePrinter& operator=(const TTracePrinter&) = delete;

  void OnFrame(std::uint64_t Offset, const std::string& Description) override;
  void OnError(const TBoardError& Error) override;
  void OnWarning(const TBoardError& Warning) override;
  // "@000000 from the board, 3 bytes: 06 41 0D": a burst of bytes that the
  // board sent, Offset counting the bytes from the board.
  void OnReply(std::uint64_t Offset, std::string_view Bytes);
  // Writes every line gathered so far to the stream and flushes it, or
  // hands them to the sink.
  void Flush();

private:
  void EndLine();
  void WritePending();

  std::FILE* FOut = nullptr;
  TTraceSink* FSink = nullptr;
  bool FFlushEachLine = false;
  std::string FPending;
};
