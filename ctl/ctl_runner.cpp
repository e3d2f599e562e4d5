#include "ctl/ctl_runner.h"

#include <functional>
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

// The last command that went out, for the message of a stop.
struct TLastSent {
  std::string Place;
  std::string Text;
};

// What a stop says: where the run ended, by the last command that went out,
// which does not depend on whether the signal came during that command's
// write or the wait after it.
std::string StopMessage(const TLastSent& Last) {
  std::string Text = std::string(kProgramName) + ": stopped by signal " + std::to_string(platform::StopSignal());
  if (Last.Place.empty()) return Text + " before anything was sent.\n";
  return Text + " after " + Last.Place + " (" + Last.Text + "); nothing after it was sent.\n";
}

// Port as the link opens it and as the messages name it: by its number in
// the port table, or by its device path. The one place that tells them apart.
struct TPortCalls {
  std::function<bool(TFPGACOMBase& ComBase)> Connect;
  std::function<std::string(unsigned long Reason)> DescribeOpenFailure;
  std::function<std::string(unsigned long Reason)> DescribeLoss;
};

TPortCalls PortCallsOf(const TPortChoice& Port) {
  if (Port.Device.empty()) {
    const int Number = Port.Number;
    return {[Number](TFPGACOMBase& ComBase) { return ComBase.Connect(static_cast<std::uint8_t>(Number)); },
            [Number](unsigned long Reason) { return platform::DescribeOpenFailure(Number, Reason); },
            [Number](unsigned long Reason) { return platform::DescribeLostPort(Number, Reason); }};
  }
  const std::string Device = Port.Device;
  return {[Device](TFPGACOMBase& ComBase) { return ComBase.Connect(Device); },
          [Device](unsigned long Reason) { return platform::DescribeDeviceOpenFailure(Device, Reason); },
          [Device](unsigned long Reason) { return platform::DescribeLostDevice(Device, Reason); }};
}

}  // namespace

// How many bytes --hex turns into text at a time.
constexpr std::size_t kHexPieceBytes = 64 * 1024;

void PrintStepsAsHex(const TStepSource& Steps, std::uint8_t Address, std::ostream& Out) {
  TFPGACOMBase ComBase;
  std::string Bytes;
  ComBase.SetRawWriter([&Bytes](const std::string& Data) { Bytes += Data; });
  TFPGAVelquor Processor(&ComBase);
  Processor.SetAddress(Address);
  Steps([&](const TCtlStep& Step) {
    Bytes.clear();
    if (Step.Frames) Step.Frames(Processor);
    // A piece at a time: a long send's hex is never held whole.
    const std::string_view All = Bytes;
    for (std::size_t At = 0; At < All.size(); At += kHexPieceBytes)
      Out << (At == 0 ? "" : " ") << HexOfBytes(All.substr(At, kHexPieceBytes));
    Out << '\n';
    // An output that fails stops the printing; the caller tells it.
    return Out.good();
  });
}

int RunStepsOnPort(const TStepSource& Steps, std::uint8_t Address, const TPortChoice& Port, std::ostream& Err) {
  TLastSent Last;
  int Status = kCtlExitSent;
  // Tells a stop and ends the run; false, for the step source.
  const auto Stop = [&] {
    Err << StopMessage(Last);
    Status = kCtlExitStoppedBase + platform::StopSignal();
    return false;
  };
  if (platform::StopSignal() != 0) {
    Stop();
    return Status;
  }
  const TPortCalls Calls = PortCallsOf(Port);
  TFPGACOMBase ComBase;
  if (!Calls.Connect(ComBase)) {
    const unsigned long Reason = win32::GetLastError();
    Err << kProgramName << ": " << Calls.DescribeOpenFailure(Reason) << '\n';
    return kCtlExitPortFailed;
  }
  TFPGAVelquor Processor(&ComBase);
  Processor.SetAddress(Address);
  Steps([&](const TCtlStep& Step) {
    if (platform::StopSignal() != 0) return Stop();
    if (Step.Frames) {
      Step.Frames(Processor);
      Last = {Step.Place, Step.Text};
    }
    if (ComBase.WriteFailed()) {
      Err << kProgramName << ": " << Step.Place << " (" << Step.Text << ") did not go out in full. "
          << Calls.DescribeLoss(ComBase.WriteFailure()) << " Nothing after it was sent.\n";
      Status = kCtlExitWriteFailed;
      return false;
    }
    if (!platform::SleepUnlessStopped(static_cast<int>(Step.Pause.count()))) return Stop();
    return true;
  });
  return Status;
}
