/*
 * Runs the current test a second time in a child process that sees a small tmpfs, and fills that
 * tmpfs on request. An environment variable links the two processes: RunOnAFullDisk sets it for
 * the child alone, and FullDiskFolder reads it to tell the child from the parent. The child is the
 * same test binary, filtered to one test, and its exit code and output become the parent's
 * assertions.
 */
#include "tests/support/full_disk.h"

#include <QProcess>
#include <QTemporaryDir>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace velquor::test {

namespace {

constexpr const char* kFolderVariable = "VELQUOR_FULL_DISK_FOLDER";
constexpr const char* kUnshare = "/usr/bin/unshare";
// Room for the test's own small files before it fills the rest.
constexpr const char* kMountOptions = "size=64k,mode=0700";
constexpr int kChildMs = 120000;

}  // namespace

std::string FullDiskFolder() {
  const char* Folder = std::getenv(kFolderVariable);
  return Folder ? Folder : "";
}

void RunOnAFullDisk() {
  if (access(kUnshare, X_OK) != 0) GTEST_SKIP() << "no " << kUnshare << ": no mount namespace for a full disk";
  QProcess Probe;
  Probe.start(kUnshare, {"-rm", "true"});
  if (!Probe.waitForFinished(kChildMs) || Probe.exitCode() != 0)
    GTEST_SKIP() << "this system gives no user namespace (unshare -rm failed: "
                 << Probe.readAllStandardError().trimmed().toStdString() << "): no full disk to test on";
  QTemporaryDir Folder;
  ASSERT_TRUE(Folder.isValid());
  const ::testing::TestInfo* Test = ::testing::UnitTest::GetInstance()->current_test_info();
  const QString Filter = QString("--gtest_filter=%1.%2").arg(Test->test_suite_name(), Test->name());
  char Self[4096] = {};
  // readlink writes no terminating zero; the zeroed buffer and the byte held back supply it.
  ASSERT_GT(readlink("/proc/self/exe", Self, sizeof Self - 1), 0);
  QProcess Child;
  QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
  Environment.insert(kFolderVariable, Folder.path());
  Child.setProcessEnvironment(Environment);
  Child.setProcessChannelMode(QProcess::MergedChannels);
  // The mount is the child's alone and goes with it.
  Child.start(kUnshare, {"-rm", "sh", "-c", QString("mount -t tmpfs -o %1 velquor-full \"$0\" && exec \"$@\"").arg(kMountOptions),
                         Folder.path(), QString::fromLocal8Bit(Self), Filter});
  ASSERT_TRUE(Child.waitForStarted(kChildMs));
  const bool Ended = Child.waitForFinished(kChildMs);
  const std::string Output = Child.readAll().toStdString();
  if (!Ended) Child.kill();
  ASSERT_TRUE(Ended) << "the test on a full disk did not end:\n" << Output;
  EXPECT_EQ(Child.exitCode(), 0) << "the test on a full disk failed:\n" << Output;
  // Exit code 0 is not enough: a skipped test or a filter that matches nothing also gives it. This
  // line appears only when the one test ran and passed.
  EXPECT_NE(Output.find("[  PASSED  ] 1 test"), std::string::npos) << Output;
}

bool FillTheDisk() {
  const std::string Filler = FullDiskFolder() + "/filler";
  const int Fd = open(Filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (Fd < 0) return false;
  static const char Block[4096] = {};
  // Starts with 4096-byte writes. The first ENOSPC drops the size to 1, and a second one at that
  // size means full; any other error except EINTR ends the loop with false.
  std::size_t Chunk = sizeof Block;
  bool Full = false;
  while (!Full) {
    const ssize_t Wrote = write(Fd, Block, Chunk);
    if (Wrote > 0) continue;
    if (Wrote < 0 && errno == EINTR) continue;
    if (Wrote < 0 && errno != ENOSPC) break;
    // Full at this size: the last bytes go one at a time.
    if (Chunk == 1) Full = true;
    Chunk = 1;
  }
  close(Fd);
  return Full;
}

}  // namespace velquor::test
