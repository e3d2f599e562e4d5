/*
 * Runs a program behind two pipes and exchanges newline-ended lines with it. The constructor forks
 * and keeps one end of each pipe; WriteLine fills the first, and ReadLine drains the second into
 * FPending, which holds whatever arrived beyond the line returned. FPid is positive until Wait has
 * collected the child, and the destructor relies on that to decide whether there is still a
 * process to end.
 */
#include "tests/faults/child_process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <stdlib.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace velquor::faults {

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kExecFailedExitCode = 127;
constexpr int kWaitStepMs = 5;

// Never negative, because poll takes a negative timeout as "wait forever".
int MillisecondsLeft(Clock::time_point Deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace

TChildProcess::TChildProcess(const std::string& Program,
                             const std::vector<std::pair<std::string, std::string>>& Environment) {
  int toChild[2], fromChild[2];
  // Close-on-exec keeps these ends out of the started program and of children started later; the
  // copies made by dup2 do not inherit the flag, so they survive execl.
  if (pipe2(toChild, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
  if (pipe2(fromChild, O_CLOEXEC) != 0) {
    close(toChild[0]);
    close(toChild[1]);
    throw std::runtime_error("no pipe");
  }
  FPid = fork();
  if (FPid == 0) {
    dup2(toChild[0], STDIN_FILENO);
    dup2(fromChild[1], STDOUT_FILENO);
    for (const auto& [name, value] : Environment) setenv(name.c_str(), value.c_str(), 1);
    execl(Program.c_str(), Program.c_str(), static_cast<char*>(nullptr));
    // _exit skips the exit handlers and buffered output copied from the parent; Wait then returns
    // 127.
    _exit(kExecFailedExitCode);
  }
  // The parent must drop the child's ends: while it held the write end itself, ReadLine would
  // never see the output end.
  close(toChild[0]);
  close(fromChild[1]);
  if (FPid < 0) {
    close(toChild[1]);
    close(fromChild[0]);
    throw std::runtime_error("cannot fork");
  }
  FInput = toChild[1];
  FOutput = fromChild[0];
}

TChildProcess::~TChildProcess() {
  // With a timeout of 0, a child that has already ended is just collected; one still running is
  // killed.
  if (FPid > 0) Wait(0);
  if (FInput >= 0) close(FInput);
  if (FOutput >= 0) close(FOutput);
}

bool TChildProcess::WriteLine(const std::string& Line) {
  const std::string text = Line + "\n";
  std::size_t done = 0;
  // A child that has gone makes the write fail with EPIPE; the signal that
  // comes with it is held back for the call.
  sigset_t pipeSignal, old;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeSignal, &old);
  while (done < text.size()) {
    ssize_t n = write(FInput, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  timespec zero{0, 0};
  // Takes the pending SIGPIPE without waiting; it would otherwise be delivered once the old mask
  // is restored.
  while (sigtimedwait(&pipeSignal, nullptr, &zero) > 0) {
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  return done == text.size();
}

bool TChildProcess::ReadLine(std::string& Line, int TimeoutMs) {
  Line.clear();
  const auto deadline = Clock::now() + std::chrono::milliseconds(TimeoutMs);
  for (;;) {
    // Looks in FPending first, as one read can bring several lines: "a\nb\n" returns "a" and
    // leaves "b\n" for the next call.
    if (auto end = FPending.find('\n'); end != std::string::npos) {
      Line = FPending.substr(0, end);
      FPending.erase(0, end + 1);
      return true;
    }
    pollfd p{FOutput, POLLIN, 0};
    int ready = poll(&p, 1, MillisecondsLeft(deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    char buffer[4096];
    ssize_t n = read(FOutput, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    // 0 means the output has ended; an unfinished last line stays in FPending and is not returned.
    if (n <= 0) return false;
    FPending.append(buffer, static_cast<std::size_t>(n));
  }
}

int TChildProcess::Wait(int TimeoutMs) {
  if (FPid <= 0) return -1;
  const auto deadline = Clock::now() + std::chrono::milliseconds(TimeoutMs);
  int status = 0;
  for (;;) {
    pid_t done = waitpid(FPid, &status, WNOHANG);
    if (done == FPid) break;
    if (done < 0 && errno != EINTR) return FPid = -1, -1;
    if (Clock::now() >= deadline) {
      kill(FPid, SIGKILL);
      // SIGKILL cannot be caught, so this blocking wait ends soon and leaves no zombie.
      waitpid(FPid, &status, 0);
      FPid = -1;
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(kWaitStepMs));
  }
  // Forgets the collected id, which the system may reuse, so that no later Wait signals a
  // stranger.
  FPid = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace velquor::faults
