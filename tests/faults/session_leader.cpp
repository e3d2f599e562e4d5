/*
 * Forks, runs the check in the child and carries its text back through a pipe, while the exit code
 * or the ending signal tells how it went. The parent polls until the child has ended or its time
 * is up, and only then reads the pipe and fills the outcome.
 */
#include "tests/faults/session_leader.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace velquor::faults {

namespace {

constexpr int kPassedExitCode = 0;
constexpr int kFailedExitCode = 1;
constexpr int kWaitStepMs = 5;
// The parent waits a little longer than the child's alarm, then kills it.
constexpr int kGraceSeconds = 2;

void ChildMain(const std::function<std::string()>& Check, unsigned LimitSeconds, int Report) {
  // A freshly forked child leads no process group, which setsid requires.
  setsid();
  for (int signal : {SIGHUP, SIGPIPE, SIGTTOU, SIGALRM}) std::signal(signal, SIG_DFL);
  // The signal mask is inherited through fork; a SIGALRM left blocked would never end a hanging
  // check.
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  alarm(LimitSeconds);
  const std::string failure = Check();
  if (!failure.empty() && write(Report, failure.data(), failure.size()) < 0) {
  }
  // _exit skips the exit handlers and the flushing of stdio buffers, both of which the child
  // copied from the parent.
  _exit(failure.empty() ? kPassedExitCode : kFailedExitCode);
}

std::string ReadAll(int Fd) {
  std::string text;
  char buffer[1024];
  for (;;) {
    ssize_t n = read(Fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return text;
    text.append(buffer, static_cast<std::size_t>(n));
  }
}

}  // namespace

TChildOutcome RunInSessionLeader(const std::function<std::string()>& Check, unsigned LimitSeconds) {
  TChildOutcome outcome;
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return outcome.Failure = "no pipe", outcome;
  pid_t child = fork();
  if (child == 0) {
    close(report[0]);
    ChildMain(Check, LimitSeconds, report[1]);
  }
  // While the parent kept its own write end open, ReadAll would never see the end of the pipe.
  close(report[1]);
  if (child < 0) {
    close(report[0]);
    return outcome.Failure = "cannot fork", outcome;
  }
  // With a limit of 10 the alarm is due after 10 seconds and SIGKILL after 12, so a hang normally
  // shows as SIGALRM.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(LimitSeconds + kGraceSeconds);
  int status = 0;
  while (waitpid(child, &status, WNOHANG) != child) {
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(kWaitStepMs));
  }
  outcome.Failure = ReadAll(report[0]);
  close(report[0]);
  outcome.Passed = WIFEXITED(status) && WEXITSTATUS(status) == kPassedExitCode && outcome.Failure.empty();
  if (WIFEXITED(status) && WEXITSTATUS(status) != kPassedExitCode && outcome.Failure.empty())
    outcome.Failure = "the check failed without saying why";
  if (WIFSIGNALED(status)) outcome.Signal = WTERMSIG(status);
  return outcome;
}

}  // namespace velquor::faults
