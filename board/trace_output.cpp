/*
 * Lines arrive through TakeLines, are appended to FKept and leave from its front through
 * WriteKept, which also runs when the notifier reports the output writable. WriteSome makes one
 * transfer at a time without waiting, in a way the constructor chose from the kind of file. A
 * write error sets FFailed for good, after which incoming lines are only counted. Finish is the
 * one place that waits for the reader, and it settles the final count.
 */
#include "board/trace_output.h"

#include <QSocketNotifier>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::uint64_t LinesIn(std::string_view Text) {
  return static_cast<std::uint64_t>(std::count(Text.begin(), Text.end(), '\n'));
}

std::string DroppedNote(std::uint64_t Count) {
  return "dropped " + std::to_string(Count) + (Count == 1 ? " trace line" : " trace lines") +
         ": standard output was not read fast enough\n";
}

// A new open file description of Fd's pipe or terminal, non-blocking; -1
// when the system has none to give.
int NonBlockingOpenOf(int Fd) {
  // A dup would share the file status flags with Fd; opening the /proc entry gives a new
  // description whose O_NONBLOCK affects no other holder of Fd's.
  const std::string Path = "/proc/self/fd/" + std::to_string(Fd);
  return open(Path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

}  // namespace

TTraceOutput::TTraceOutput(int Fd, QObject* Parent) : QObject(Parent), FFd(Fd) {
  struct stat Info {};
  // Without a valid descriptor no notifier is made, which is why FWritable is tested before use
  // elsewhere.
  if (fstat(Fd, &Info) != 0) return;
  if (S_ISSOCK(Info.st_mode)) {
    // A socket cannot be reopened through /proc, so each send carries MSG_DONTWAIT instead;
    // MSG_NOSIGNAL turns a vanished reader into an EPIPE error rather than a signal.
    FSocket = true;
  } else if (S_ISFIFO(Info.st_mode) || S_ISCHR(Info.st_mode)) {
    FOwnFd = NonBlockingOpenOf(Fd);
    if (FOwnFd >= 0) FFd = FOwnFd;
    FPollFirst = FOwnFd < 0;
  }
  FWritable = new QSocketNotifier(FFd, QSocketNotifier::Write, this);
  // Off until something is kept: an output with room would otherwise fire the notifier on every
  // pass of the event loop.
  FWritable->setEnabled(false);
  connect(FWritable, &QSocketNotifier::activated, this, [this] { WriteKept(); });
}

TTraceOutput::~TTraceOutput() {
  delete FWritable;
  if (FOwnFd >= 0) close(FOwnFd);
}

long TTraceOutput::WriteSome(std::string_view Bytes) {
  if (FPollFirst) {
    // A blocking pipe that polls writable takes PIPE_BUF bytes without waiting.
    pollfd Ready{FFd, POLLOUT, 0};
    if (poll(&Ready, 1, 0) != 1 || (Ready.revents & POLLOUT) == 0) return 0;
    Bytes = Bytes.substr(0, PIPE_BUF);
  }
  for (;;) {
    const ssize_t Wrote = FSocket ? send(FFd, Bytes.data(), Bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL)
                                  : write(FFd, Bytes.data(), Bytes.size());
    if (Wrote >= 0) return static_cast<long>(Wrote);
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
    Fail(errno);
    return -1;
  }
}

void TTraceOutput::Fail(int Reason) {
  FFailed = true;
  // A line cut by a partial write still has its line end here, so it counts as dropped.
  FDropped += LinesIn(FKept);
  FKept.clear();
  if (FWritable) FWritable->setEnabled(false);
  if (Reason == EPIPE)
    std::fprintf(stderr, "velquor_board: the trace's reader went away; the board goes on without a trace\n");
  else
    std::fprintf(stderr, "velquor_board: the trace cannot be written to standard output (%s); the board goes on "
                 "without a trace\n", std::strerror(Reason));
  std::fflush(stderr);
}

void TTraceOutput::WriteKept() {
  while (!FKept.empty() && !FFailed) {
    const long Wrote = WriteSome(FKept);
    if (Wrote <= 0) break;
    // A write may stop inside a line; the rest stays at the front, so the next write continues
    // that line.
    FKept.erase(0, static_cast<std::size_t>(Wrote));
  }
  if (FWritable) FWritable->setEnabled(!FKept.empty() && !FFailed);
}

void TTraceOutput::Keep(std::string_view Lines) {
  const std::size_t Room = kTraceBufferBytes > FKept.size() ? kTraceBufferBytes - FKept.size() : 0;
  if (Lines.size() <= Room) {
    FKept += Lines;
    return;
  }
  // Whole lines only: up to the last line end that fits.
  const std::size_t End = Room == 0 ? std::string_view::npos : Lines.rfind('\n', Room - 1);
  // With Room 10 and Lines "abcd\nefgh\nij\n", End is 9 and Taken 10: two lines are kept and one
  // is counted as lost. With no line end within Room, everything is dropped.
  const std::size_t Taken = End == std::string_view::npos ? 0 : End + 1;
  FKept += Lines.substr(0, Taken);
  const std::uint64_t Lost = LinesIn(Lines.substr(Taken));
  FDropped += Lost;
  FDroppedUntold += Lost;
}

void TTraceOutput::NoteDropped() {
  if (FDroppedUntold == 0) return;
  FKept += DroppedNote(FDroppedUntold);
  FDroppedUntold = 0;
}

void TTraceOutput::TakeLines(std::string_view Lines) {
  if (FFailed) {
    FDropped += LinesIn(Lines);
    return;
  }
  WriteKept();
  // Room again: the trace says where lines are missing, before the next ones.
  if (FKept.size() < kTraceBufferBytes / 2) NoteDropped();
  Keep(Lines);
  WriteKept();
}

std::uint64_t TTraceOutput::Finish(int WaitMs) {
  if (!FFailed) NoteDropped();
  const auto Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(WaitMs);
  while (!FKept.empty() && !FFailed) {
    WriteKept();
    const auto Left =
        std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - std::chrono::steady_clock::now()).count();
    // Tested after the write, so even a WaitMs of 0 gets one attempt.
    if (FKept.empty() || Left <= 0) break;
    pollfd Ready{FFd, POLLOUT, 0};
    poll(&Ready, 1, static_cast<int>(std::min<long long>(Left, 100)));
  }
  if (!FFailed) {
    FDropped += LinesIn(FKept);
    FKept.clear();
  }
  if (FWritable) FWritable->setEnabled(false);
  if (FDropped > 0 && !FFailed) {
    std::fprintf(stderr, "velquor_board: %llu trace %s dropped: standard output was not read fast enough\n",
                 static_cast<unsigned long long>(FDropped), FDropped == 1 ? "line was" : "lines were");
    std::fflush(stderr);
  }
  return FDropped;
}
