#include "ctl/ctl_runner.h"

#include <string>

#include "ctl/exit_codes.h"
#include "ctl/hex_text.h"
#include "link/fpga_com_base.h"
#include "link/fpga_velquor.h"
#include "platform/port_table.h"
#include "platform/stop_signals.h"
#include "platform/win32_serial.h"

namespace {

constexpr const char* kProgramName = "velquor_ctl";

// What a stop says: where the run ended, by the last command that went out
// among the first Done steps, which does not depend on whether the signal came
// during that command's write or the wait after it.
std::string StopMessage(const std::vector<TCtlStep>& Steps, std::size_t Done) {
  std::string Text = std::string(kProgramName) + ": stopped by signal " + std::to_string(platform::StopSignal());
  for (std::size_t Step = Done; Step-- > 0;) {
    const TCtlStep& Last = Steps[Step];
    if (Last.Frames) return Text + " after " + Last.Place + " (" + Last.Text + "); nothing after it was sent.\n";
  }
  return Text + " before anything was sent.\n";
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
  if (platform::StopSignal() != 0) {
    Err << StopMessage(Steps, 0);
    return kCtlExitStoppedBase + platform::StopSignal();
  }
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
  for (std::size_t Sent = 0; Sent < Steps.size(); ++Sent) {
    const TCtlStep& Step = Steps[Sent];
    if (platform::StopSignal() != 0) {
      Err << StopMessage(Steps, Sent);
      return kCtlExitStoppedBase + platform::StopSignal();
    }
    if (Step.Frames) Step.Frames(Processor);
    if (ComBase.WriteFailed()) {
      const unsigned long Reason = ComBase.WriteFailure();
      Err << kProgramName << ": " << Step.Place << " (" << Step.Text << ") did not go out in full. "
          << (ByNumber ? platform::DescribeLostPort(Port.Number, Reason)
                       : platform::DescribeLostDevice(Port.Device, Reason))
          << " Nothing after it was sent.\n";
      return kCtlExitWriteFailed;
    }
    if (!platform::SleepUnlessStopped(static_cast<int>(Step.Pause.count()))) {
      Err << StopMessage(Steps, Sent + 1);
      return kCtlExitStoppedBase + platform::StopSignal();
    }
  }
  return kCtlExitSent;
}
