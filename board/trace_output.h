// The live board's trace on standard output, written without ever waiting
// for its reader: the line, the tap's relay, the recordings and the window
// go on however slowly (or not at all) the reader reads. What cannot be
// written at once is kept, up to kTraceBufferBytes, and written when the
// output can take it; lines beyond that are dropped whole and counted. The
// trace itself says where lines went missing ("dropped 12 trace lines: ..."),
// and Finish tells the total on standard error. A reader that went away, or
// an output that fails, ends the trace with one message; the board goes on.
// Qt Core (a socket notifier for the output) and POSIX.
#pragma once

#include <QObject>
#include <cstdint>
#include <string>
#include <string_view>

#include "board/trace_printer.h"

class QSocketNotifier;

// How much of the trace is kept for a slow reader.
constexpr std::size_t kTraceBufferBytes = std::size_t{1} << 20;

class TTraceOutput : public QObject, public TTraceSink {
  Q_OBJECT

public:
  // Writes to Fd (not owned; standard output by default). A pipe, a FIFO or
  // a terminal is written through a non-blocking open of its own, so the
  // description that the shell shares is left as it is.
  explicit TTraceOutput(int Fd = 1, QObject* Parent = nullptr);
  ~TTraceOutput() override;
  TTraceOutput(const TTraceOutput&) = delete;
  TTraceOutput& operator=(const TTraceOutput&) = delete;

  void TakeLines(std::string_view Lines) override;
  // At the end: gives the reader up to WaitMs to take what is kept, drops
  // the rest, and says on Err (stderr) how many lines were dropped in all,
  // if any. Returns that count.
  std::uint64_t Finish(int WaitMs = 1000);

private:
  // Writes as much of the kept text as the output takes now.
  void WriteKept();
  // One non-blocking write; the bytes taken, 0 when the output is full,
  // -1 when it failed (the trace then ends).
  long WriteSome(std::string_view Bytes);
  void Fail(int Reason);
  void Keep(std::string_view Lines);
  // Says in the trace how many lines were dropped since it last said so.
  void NoteDropped();

  int FFd;
  int FOwnFd = -1;  // the non-blocking open of FFd's file, when it has one
  bool FSocket = false;
  bool FPollFirst = false;  // a pipe or terminal without an open of its own
  bool FFailed = false;
  std::string FKept;
  std::uint64_t FDropped = 0;
  std::uint64_t FDroppedUntold = 0;  // not yet noted in the trace
  QSocketNotifier* FWritable = nullptr;
};
