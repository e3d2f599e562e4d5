// The virtual board's own CPU time while random bytes arrive at the serial
// line's rate (11,520 bytes a second, 115200 baud 8N1): mostly errors, each
// listed in the window. Starts the board (path in argv[1]) on the offscreen
// platform, writes the bytes to the device it prints, lets 200 and more
// errors gather first, then reads the board's user and system time from
// /proc over the measured seconds and prints it as a share of one core,
// beside its target. Linux only; plain POSIX.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr double kBytesPerSecond = 11520.0;
constexpr double kWarmUpSeconds = 5.0;    // past the window's first 200 errors
constexpr double kMeasuredSeconds = 15.0;
constexpr auto kTick = std::chrono::milliseconds(10);
constexpr double kTargetPercent = 5.0;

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

// Writes random bytes to Device at the line's rate until Until.
void Feed(int Device, std::mt19937& Random, Clock::time_point Start, Clock::time_point Until, double& Sent) {
  while (Clock::now() < Until) {
    const double Due = std::chrono::duration<double>(Clock::now() - Start).count() * kBytesPerSecond;
    std::string Bytes;
    while (Sent + static_cast<double>(Bytes.size()) < Due) Bytes.push_back(static_cast<char>(Random()));
    if (!Bytes.empty() && write(Device, Bytes.data(), Bytes.size()) > 0) Sent += static_cast<double>(Bytes.size());
    std::this_thread::sleep_for(kTick);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s PATH-OF-velquor_board\n", argv[0]);
    return 2;
  }
  int Out[2];
  if (pipe(Out) != 0) return 1;
  const pid_t Board = fork();
  if (Board == 0) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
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

  std::mt19937 Random(13);
  double Sent = 0.0;
  const Clock::time_point Start = Clock::now();
  const Clock::time_point Measured = Start + std::chrono::duration_cast<Clock::duration>(
                                                 std::chrono::duration<double>(kWarmUpSeconds));
  Feed(Line, Random, Start, Measured, Sent);
  const double CpuBefore = CpuSeconds(Board);
  const Clock::time_point From = Clock::now();
  Feed(Line, Random, Start,
       From + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kMeasuredSeconds)), Sent);
  const double Cpu = CpuSeconds(Board) - CpuBefore;
  const double Wall = std::chrono::duration<double>(Clock::now() - From).count();

  kill(Board, SIGTERM);
  waitpid(Board, nullptr, 0);
  close(Line);
  const double Percent = 100.0 * Cpu / Wall;
  std::printf("%-44s %12.1f %11s%.0f  %s\n", "board CPU, random bytes at 11,520 B/s (%)", Percent, "<", kTargetPercent,
              Percent < kTargetPercent ? "met" : "MISSED");
  std::printf("  (%.0f bytes in %.1f s, %.2f s of CPU)\n", Sent, std::chrono::duration<double>(Clock::now() - Start).count(),
              Cpu);
  return 0;
}
