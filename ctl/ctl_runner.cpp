#include "ctl/ctl_runner.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "ctl/exit_codes.h"
#include "ctl/hex_text.h"
#include "ctl/stop_request.h"
#include "link/fpga_com_base.h"
#include "link/fpga_velquor.h"
#include "platform/port_table.h"
#include "platform/win32_serial.h"

namespace {

constexpr const char* kProgramName = "velquor_ctl";
constexpr std::chrono::milliseconds kStopCheckInterval{20};

// Waits Pause in short slices, so that a stop is not held up by a long wait.
// False when a stop has been asked for, before or during the wait.
bool PauseUnlessStopped(std::chrono::milliseconds Pause) {
  const auto End = std::chrono::steady_clock::now() + Pause;
  while (StopSignal() == 0) {
    const auto Left = End - std::chrono::steady_clock::now();
    if (Left <= std::chrono::milliseconds::zero()) return true;
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(Left, kStopCheckInterval));
  }
  return false;
}

}  // namespace

void PrintStepsAsHex(const std::vector<TCtlStep>& Steps, std::uint8_t Address, std::ostream& Out) {
  TFPGACOMBase ComBase;
  std::string Bytes;
  ComBase.SetRawWriter([&Bytes](const std::string& Data) { Bytes += Data; });
  TFPGAVelquor Processor(&ComBase);
  Processor.SetAddress(Address);
  for (const TCtlStep& Step : Steps) {
    Bytes.clear();
    if (Step.Frames) Step.Frames(Processor);
    Out << HexOfBytes(Bytes) << '\n';
  }
}

int RunStepsOnPort(const std::vector<TCtlStep>& Steps, std::uint8_t Address, const TPortChoice& Port,
                   std::ostream& Err) {
  TFPGACOMBase ComBase;
  const bool ByNumber = Port.Device.empty();
  if (!(ByNumber ? ComBase.Connect(static_cast<std::uint8_t>(Port.Number)) : ComBase.Connect(Port.Device))) {
    const unsigned long Reason = win32::GetLastError();
    Err << kProgramName << ": "
        << (ByNumber ? platform::DescribeOpenFailure(Port.Number, Reason)
                     : platform::DescribeDeviceOpenFailure(Port.Device, Reason))
        << '\n';
    return kCtlExitPortFailed;
  }
  TFPGAVelquor Processor(&ComBase);
  Processor.SetAddress(Address);
  for (const TCtlStep& Step : Steps) {
    if (Step.Frames) Step.Frames(Processor);
    if (ComBase.WriteFailed()) {
      const unsigned long Reason = ComBase.WriteFailure();
      Err << kProgramName << ": " << Step.Place << " (" << Step.Text << ") did not go out in full. "
          << (ByNumber ? platform::DescribeLostPort(Port.Number, Reason)
                       : platform::DescribeLostDevice(Port.Device, Reason))
          << " Nothing after it was sent.\n";
      return kCtlExitWriteFailed;
    }
    if (!PauseUnlessStopped(Step.Pause)) {
      Err << kProgramName << ": stopped by signal " << StopSignal() << " at " << Step.Place << " (" << Step.Text
          << "); nothing after it was sent.\n";
      return kCtlExitStoppedBase + StopSignal();
    }
  }
  return kCtlExitSent;
}
