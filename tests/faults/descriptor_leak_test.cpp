// A thousand opens and closes, successful and failed, and a thousand port
// probes leave exactly the file descriptors open that were open before: a
// program that polls for adapters or is left running for weeks must not run
// out of them. The ports: a free pseudo-terminal, one that this test holds
// as another program would (its own open plus an exclusive lock), a missing
// device and a directory.
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include "link/fpga_com_base.h"
#include "serial/simple232.h"
#include "tests/support/process_status.h"
#include "tests/faults/scratch_folder.h"
#include "tests/support/port_table_env.h"
#include "tests/support/pseudo_terminal.h"

using namespace velquor::faults;
using velquor::test::PseudoTerminal;
using velquor::test::ScopedPortTable;

namespace {

constexpr int kCycles = 1000;
constexpr std::uint8_t kFreePort = 1;
constexpr std::uint8_t kBusyPort = 2;
constexpr std::uint8_t kMissingPort = 3;
constexpr std::uint8_t kFolderPort = 4;

// Holds a device as another program does: open, with an exclusive lock.
class THeldDevice {
public:
  explicit THeldDevice(const std::string& Path) : FFd(open(Path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC)) {
    if (FFd >= 0) flock(FFd, LOCK_EX | LOCK_NB);
  }
  ~THeldDevice() {
    if (FFd >= 0) close(FFd);
  }
  THeldDevice(const THeldDevice&) = delete;
  THeldDevice& operator=(const THeldDevice&) = delete;
  bool Held() const { return FFd >= 0; }

private:
  int FFd;
};

struct TCycleCase {
  const char* Name;
  std::function<bool(TSimple232&)> Cycle;  // true when the cycle did what it should
};

class DescriptorLeakTest : public ::testing::Test {
protected:
  void TearDown() override { ComClose(); }
  PseudoTerminal FFree, FBusy;
  THeldDevice FHolder{FBusy.DevicePath()};
  TScratchFolder FScratch;
  ScopedPortTable FTable{{FFree.DevicePath(), FBusy.DevicePath(), "/nonexistent/ttyUSB7", FScratch.Path()}};
};

TEST_F(DescriptorLeakTest, AThousandCyclesLeaveNoDescriptorOpen) {
  ASSERT_TRUE(FHolder.Held());
  const TCycleCase cases[] = {
      {"ComOpen and ComClose of a free port", [](TSimple232&) { return ComOpen(kFreePort) && ComClose(); }},
      {"Open and Close of a free port at 115200",
       [](TSimple232& Port) { return Port.Open(kFreePort, DefaultBaudRate) && Port.Close(); }},
      {"ComOpen of a busy port", [](TSimple232&) { return !ComOpen(kBusyPort); }},
      {"ComOpen of a missing device", [](TSimple232&) { return !ComOpen(kMissingPort); }},
      {"ComOpen of a directory", [](TSimple232&) { return !ComOpen(kFolderPort); }},
      {"the port probe", [](TSimple232&) { return ComListPorts() == "1"; }},
  };
  TSimple232 port;
  for (const TCycleCase& c : cases) {
    const int before = OpenDescriptorCount();
    ASSERT_GT(before, 0);
    int failures = 0;
    for (int cycle = 0; cycle < kCycles; ++cycle)
      if (!c.Cycle(port)) ++failures;
    EXPECT_EQ(failures, 0) << c.Name;
    EXPECT_EQ(OpenDescriptorCount(), before) << c.Name;
    EXPECT_EQ(ComHandle, win32::kInvalidHandle) << c.Name;
  }
}

}  // namespace
