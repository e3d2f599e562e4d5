// The virtual board's own CPU time, its window shown, while a mixer in use
// talks to it at the line's full rate (11,520 bytes a second, 115200 baud
// 8N1): valid frames only (bench_link.h's busy session: coefficient rounds
// that change every gain and the monitor selectors, mute, codec frames), so
// that every refresh of the window has rows to change. Starts the board
// (path in argv[1]) on the platform of the environment (offscreen unless
// QT_QPA_PLATFORM says otherwise; script/bench runs it under Xvfb too),
// writes the bytes to the device it prints, lets the window settle first,
// then reads the board's user and system time from /proc over the measured
// seconds and prints it as a share of one core beside its target, and the
// share over each third of the time, so that two runs can be told apart from
// a run that swung. Linux only.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_link.h"

namespace {

constexpr double kBytesPerSecond = 11520.0;
constexpr double kWarmUpSeconds = 5.0;
constexpr int kThirds = 3;
constexpr double kThirdSeconds = 5.0;
constexpr auto kTick = std::chrono::milliseconds(10);
constexpr double kTargetPercent = 1.0;

using Clock = std::chrono::steady_clock;

// The board's user + system time in seconds, from /proc/PID/stat.
double CpuSeconds(pid_t Pid) {
  std::ifstream Stat("/proc/" + std::to_string(Pid) + "/stat");
  std::string Line;
  std::getline(Stat, Line);
  std::istringstream Fields(Line.substr(Line.rfind(')') + 2));
  std::vector<std::string> Values{std::istream_iterator<std::string>(Fields), {}};
  // After the name: state is field 3, utime 14 and stime 15.
  return (std::stod(Values.at(11)) + std::stod(Values.at(12))) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Writes Session's bytes to Device at the line's rate, from Sent on, until Until.
void Feed(int Device, const std::string& Session, Clock::time_point Start, Clock::time_point Until, std::size_t& Sent) {
  while (Clock::now() < Until && Sent < Session.size()) {
    const double Due = std::chrono::duration<double>(Clock::now() - Start).count() * kBytesPerSecond;
    const std::size_t Upto = std::min(Session.size(), static_cast<std::size_t>(Due));
    if (Upto > Sent) {
      const ssize_t Written = write(Device, Session.data() + Sent, Upto - Sent);
      if (Written > 0) Sent += static_cast<std::size_t>(Written);
    }
    std::this_thread::sleep_for(kTick);
  }
}

Clock::duration Seconds(double Value) {
  return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(Value));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s PATH-OF-velquor_board\n", argv[0]);
    return 2;
  }
  // A little more than the run takes, so that the line never runs dry.
  const std::string Session = velquor::bench::BusySession(
      static_cast<std::size_t>((kWarmUpSeconds + kThirds * kThirdSeconds + 2.0) * kBytesPerSecond));
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const std::string Platform = std::getenv("QT_QPA_PLATFORM");
  int Out[2];
  if (pipe(Out) != 0) return 1;
  const pid_t Board = fork();
  if (Board == 0) {
    dup2(Out[1], STDOUT_FILENO);
    close(Out[0]);
    close(Out[1]);
    execl(argv[1], argv[1], static_cast<char*>(nullptr));
    _exit(127);
  }
  close(Out[1]);
  std::string Device;
  char Byte;
  while (read(Out[0], &Byte, 1) == 1 && Byte != '\n') Device += Byte;
  const int Line = open(Device.c_str(), O_RDWR | O_NOCTTY);
  if (Line < 0) {
    std::fprintf(stderr, "board_cpu: the board gave no device (%s)\n", Device.c_str());
    kill(Board, SIGTERM);
    return 1;
  }
  termios Raw{};
  tcgetattr(Line, &Raw);
  cfmakeraw(&Raw);
  tcsetattr(Line, TCSANOW, &Raw);

  std::size_t Sent = 0;
  const Clock::time_point Start = Clock::now();
  Feed(Line, Session, Start, Start + Seconds(kWarmUpSeconds), Sent);
  std::vector<double> Shares;
  double Cpu = 0.0, Wall = 0.0;
  for (int Third = 0; Third < kThirds; ++Third) {
    const double CpuBefore = CpuSeconds(Board);
    const Clock::time_point From = Clock::now();
    Feed(Line, Session, Start, From + Seconds(kThirdSeconds), Sent);
    const double ThirdCpu = CpuSeconds(Board) - CpuBefore;
    const double ThirdWall = std::chrono::duration<double>(Clock::now() - From).count();
    Shares.push_back(100.0 * ThirdCpu / ThirdWall);
    Cpu += ThirdCpu;
    Wall += ThirdWall;
  }

  kill(Board, SIGTERM);
  waitpid(Board, nullptr, 0);
  close(Line);
  const double Percent = 100.0 * Cpu / Wall;
  const std::string Label = "board CPU, valid frames at 11,520 B/s, " + Platform + " (%)";
  std::printf("%-48s %12.2f %11s%.0f  %s\n", Label.c_str(), Percent, "<=", kTargetPercent,
              Percent <= kTargetPercent ? "met" : "MISSED");
  std::printf("  each %.0f s: %.2f %.2f %.2f; %zu bytes in %.1f s, %.2f s of CPU\n", kThirdSeconds, Shares[0], Shares[1],
              Shares[2], Sent, std::chrono::duration<double>(Clock::now() - Start).count(), Cpu);
  return 0;
}
