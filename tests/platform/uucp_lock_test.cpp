// The UUCP lock files as minicom names and reads them.
#include "platform/uucp_lock.h"

#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace {

TEST(UucpLock, TheNameIsFormedAsMinicomFormsIt) {
  const struct {
    const char* device;
    const char* name;
  } cases[] = {
      {"/dev/ttyUSB0", "LCK..ttyUSB0"},
      {"/dev/pts/5", "LCK..pts_5"},
      {"/dev/serial/by-id/usb-FTDI_FT232R-if00-port0", "LCK..serial_by-id_usb-FTDI_FT232R-if00-port0"},
      {"/tmp/links/board", "LCK..board"},
      {"board", "LCK..board"},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::UucpLockName(c.device), c.name) << c.device;
}

std::string Text(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(UucpLock, OursHoldsOurPidInTenCharactersAndGoesOnRelease) {
  if (access(platform::UucpLockFolder().c_str(), W_OK) != 0) GTEST_SKIP() << "the lock folder is not writable here";
  // A name that no device has, unique to this run.
  const std::string device = "/dev/velquor-lock-test-" + std::to_string(getpid());
  const std::string path = platform::UucpLockFolder() + "/" + platform::UucpLockName(device);
  pid_t holder = -1;
  ASSERT_EQ(platform::TakeUucpLock(device, holder), platform::TUucpLockResult::Taken);
  EXPECT_EQ(holder, 0);
  char ours[16];
  std::snprintf(ours, sizeof ours, "%10d\n", static_cast<int>(getpid()));
  EXPECT_EQ(Text(path), ours);
  EXPECT_EQ(platform::LiveUucpLockHolder(device), getpid());
  platform::ReleaseUucpLock(device);
  EXPECT_NE(access(path.c_str(), F_OK), 0) << "the lock file stayed";
  // Another running process's lock (pid 1 always runs; its device does not
  // exist, so nothing says it let go): never taken, never removed.
  std::ofstream(path) << "         1\n";
  EXPECT_EQ(platform::TakeUucpLock(device, holder), platform::TUucpLockResult::HeldBy);
  EXPECT_EQ(holder, 1);
  platform::ReleaseUucpLock(device);
  EXPECT_EQ(Text(path), "         1\n");
  std::remove(path.c_str());
}

}  // namespace
