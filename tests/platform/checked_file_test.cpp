// Files kept for the user: a write that does not fit leaves the old file as
// it was, no other file behind, and says why; a read takes only a regular
// file, without opening anything else, and only up to its limit.
#include "platform/checked_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include "tests/support/full_disk.h"

namespace {

using velquor::test::FillTheDisk;
using velquor::test::FullDiskFolder;
using velquor::test::RunOnAFullDisk;

QByteArray Bytes(const QString& Path) {
  QFile File(Path);
  return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray("(missing)");
}

// What is left of a folder after writes that failed: the names it holds.
QStringList Names(const QString& Folder) { return QDir(Folder).entryList(QDir::Files | QDir::Hidden | QDir::System); }

TEST(CheckedFile, AWriteOnAFullDiskLeavesTheOldFileAndSaysTheDiskIsFull) {
  if (FullDiskFolder().empty()) return RunOnAFullDisk();
  const QString Folder = QString::fromStdString(FullDiskFolder());
  const QString Old = Folder + "/state.json";
  QString Reason;
  ASSERT_TRUE(platform::WriteWholeFile(Old, "{\"old\": true}\n", Reason)) << Reason.toStdString();
  ASSERT_TRUE(FillTheDisk());
  for (const QString& Path : {Old, Folder + "/new.json"}) {
    SCOPED_TRACE(Path.toStdString());
    EXPECT_FALSE(platform::WriteWholeFile(Path, QByteArray(3000, 'x'), Reason));
    EXPECT_EQ(Reason, "the disk is full");
  }
  EXPECT_EQ(Bytes(Old), "{\"old\": true}\n");
  EXPECT_EQ(Names(Folder), (QStringList{"filler", "state.json"}));
}

// A file size limit (ulimit -f), as any user can set: the write fails with
// EFBIG once SIGXFSZ is ignored.
TEST(CheckedFile, AWriteBeyondTheFileSizeLimitLeavesTheOldFileAndSaysWhy) {
  QTemporaryDir Folder;
  const QString Old = Folder.filePath("scene.vq");
  QString Reason;
  ASSERT_TRUE(platform::WriteWholeFile(Old, "mute on\n", Reason));
  rlimit Before {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &Before), 0);
  const auto OldAction = std::signal(SIGXFSZ, SIG_IGN);
  rlimit Small = Before;
  Small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &Small), 0);
  const bool Wrote = platform::WriteWholeFile(Old, QByteArray(64 * 1024, 'x'), Reason);
  setrlimit(RLIMIT_FSIZE, &Before);
  std::signal(SIGXFSZ, OldAction);
  EXPECT_FALSE(Wrote);
  EXPECT_EQ(Reason, "the file would be larger than the system allows");
  EXPECT_EQ(Bytes(Old), "mute on\n");
  EXPECT_EQ(Names(Folder.path()), QStringList{"scene.vq"});
}

TEST(CheckedFile, OnlyARegularFileIsReadAndOnlyUpToTheLimit) {
  QTemporaryDir Folder;
  const QString Fifo = Folder.filePath("fifo");
  ASSERT_EQ(mkfifo(QFile::encodeName(Fifo).constData(), 0600), 0);
  const QString File = Folder.filePath("file");
  QString Reason;
  ASSERT_TRUE(platform::WriteWholeFile(File, "12345", Reason));
  const struct {
    QString Path;
    qint64 Limit;
    platform::TReadResult Result;
    QByteArray Read;
  } Cases[] = {
      {File, 5, platform::TReadResult::Read, "12345"},
      {File, 4, platform::TReadResult::TooLarge, ""},
      {Fifo, 5, platform::TReadResult::NotRegular, ""},
      {"/dev/zero", 5, platform::TReadResult::NotRegular, ""},
      {Folder.path(), 5, platform::TReadResult::NotRegular, ""},
      {Folder.filePath("missing"), 5, platform::TReadResult::Failed, ""},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Path.toStdString());
    QByteArray Read = "left over";
    EXPECT_EQ(platform::ReadRegularFile(Case.Path, Case.Limit, Read, Reason), Case.Result);
    EXPECT_EQ(Read, Case.Read);
    if (Case.Result == platform::TReadResult::NotRegular) {
      EXPECT_EQ(Reason, "it is not a regular file");
    }
  }
  EXPECT_TRUE(platform::IsRegularOrMissing(File));
  EXPECT_TRUE(platform::IsRegularOrMissing(Folder.filePath("missing")));
  EXPECT_FALSE(platform::IsRegularOrMissing(Fifo));
}

}  // namespace
