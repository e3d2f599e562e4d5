/*
 * Starts a child program with its standard input and output on two pipes, and talks to it in
 * lines. ReadLine gathers raw bytes in FBuffer and cuts lines from it. Read builds on that to
 * parse one number after an expected word.
 */
#include "bench/peer_process.h"

#include <algorithm>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace velquor::bench {

using Clock = std::chrono::steady_clock;

TPeerProcess::TPeerProcess(std::vector<std::string> Arguments) {
  int In[2], Out[2];
  if (pipe(In) != 0 || pipe(Out) != 0) return;
  FPid = fork();
  if (FPid == 0) {
    dup2(In[0], STDIN_FILENO);
    dup2(Out[1], STDOUT_FILENO);
    // Left open, the child's own copy of In[1] would keep its standard input from ever ending.
    for (int fd : {In[0], In[1], Out[0], Out[1]}) close(fd);
    std::vector<char*> argv;
    for (std::string& argument : Arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(In[0]);
  close(Out[1]);
  FIn = In[1];
  FOut = Out[0];
}

TPeerProcess::~TPeerProcess() {
  // A peer that reads to the end of its input exits on this close, so it comes before the wait.
  if (FIn >= 0) close(FIn);
  if (FPid > 0) waitpid(FPid, nullptr, 0);
  if (FOut >= 0) close(FOut);
}

void TPeerProcess::WriteLine(const std::string& Line) {
  const std::string whole = Line + "\n";
  if (write(FIn, whole.data(), whole.size()) < 0) return;
}

std::string TPeerProcess::ReadLine(std::chrono::milliseconds Limit) {
  const auto until = Clock::now() + Limit;
  for (;;) {
    if (const auto end = FBuffer.find('\n'); end != std::string::npos) {
      std::string line = FBuffer.substr(0, end);
      FBuffer.erase(0, end + 1);
      return line;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    pollfd fd{FOut, POLLIN, 0};
    // A limit of 0 still polls once; on a timeout a partial line stays in FBuffer for the next
    // call.
    if (poll(&fd, 1, static_cast<int>(std::max<long long>(left, 0))) <= 0) return {};
    char bytes[256];
    const ssize_t got = read(FOut, bytes, sizeof bytes);
    if (got <= 0) return {};
    FBuffer.append(bytes, static_cast<std::size_t>(got));
  }
}

std::optional<long long> TPeerProcess::Read(const std::string& Word, std::chrono::milliseconds Limit) {
  const std::string line = ReadLine(Limit);
  // With Word "sent", "sent 42" gives 42; a line with another word is used up and gives nothing.
  if (line.rfind(Word + " ", 0) != 0) return std::nullopt;
  return std::stoll(line.substr(Word.size() + 1));
}

}  // namespace velquor::bench
