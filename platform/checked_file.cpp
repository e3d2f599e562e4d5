#include "platform/checked_file.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <cerrno>
#include <cstring>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#include <unistd.h>

#include "platform/read_open.h"
#endif

namespace platform {

namespace {

const char* const kNotRegular = "it is not a regular file";

#ifndef Q_OS_WIN
QString SystemWords(int Code) { return QString::fromLocal8Bit(std::strerror(Code)); }
#endif

// Path opened for reading when it is a regular file. On POSIX systems the
// open itself does not wait (a FIFO swapped in after the look would hold it)
// and the open file is looked at again.
TReadResult OpenRegular(const QString& Path, QFile& File, QString& Reason) {
#ifdef Q_OS_WIN
  File.setFileName(Path);
  if (File.open(QIODevice::ReadOnly)) return TReadResult::Read;
  Reason = File.errorString();
  return TReadResult::Failed;
#else
  const int Fd = ::open(QFile::encodeName(Path).constData(), kReadOpenFlags);
  if (Fd < 0) {
    Reason = SystemWords(errno);
    return TReadResult::Failed;
  }
  struct stat Info {};
  if (fstat(Fd, &Info) != 0 || !S_ISREG(Info.st_mode)) {
    close(Fd);
    Reason = kNotRegular;
    return TReadResult::NotRegular;
  }
  if (File.open(Fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) return TReadResult::Read;
  close(Fd);
  Reason = File.errorString();
  return TReadResult::Failed;
#endif
}

// What the system holds of the file's bytes reaches the disk before the
// commit puts the file in the old one's place (QSaveFile's own sync does not
// report a failure).
bool SyncToDisk(QSaveFile& File) {
#ifdef Q_OS_WIN
  return File.flush();
#else
  return File.flush() && fsync(File.handle()) == 0;
#endif
}

}  // namespace

bool IsRegularOrMissing(const QString& Path) {
  const QFileInfo Info(Path);
  return !Info.exists() || Info.isFile();
}

TReadResult ReadRegularFile(const QString& Path, qint64 Limit, QByteArray& Bytes, QString& Reason) {
  Bytes.clear();
  // Looked at before the open: a FIFO or a device is never opened at all.
  if (!IsRegularOrMissing(Path)) {
    Reason = kNotRegular;
    return TReadResult::NotRegular;
  }
  QFile File;
  if (const TReadResult Opened = OpenRegular(Path, File, Reason); Opened != TReadResult::Read) return Opened;
  if (File.size() > Limit) return TReadResult::TooLarge;
  QByteArray Read = File.read(Limit + 1);
  if (File.error() != QFileDevice::NoError) {
    Reason = File.errorString();
    return TReadResult::Failed;
  }
  if (Read.size() > Limit) return TReadResult::TooLarge;
  Bytes = std::move(Read);
  return TReadResult::Read;
}

QString UserSettingsPath(const QString& Organisation, const QString& Application) {
  // A name of this process's own, which no file has: its QSettings reads
  // nothing and tells the folder of the user's settings.
  const QString Probe = QStringLiteral("velquor-settings-probe-%1").arg(QCoreApplication::applicationPid());
  const QString ProbeFile = QSettings(QSettings::IniFormat, QSettings::UserScope, Probe, Probe).fileName();
  const QString Folder = QFileInfo(QFileInfo(ProbeFile).path()).path();
  return Folder + "/" + Organisation + "/" + Application + ".ini";
}

std::unique_ptr<QSettings> OpenUserSettings(const QString& Organisation, const QString& Application) {
  // A settings file larger than this is damaged; it is not read.
  constexpr qint64 SettingsSizeMax = 64 * 1024;
  const QString File = UserSettingsPath(Organisation, Application);
  if (!IsRegularOrMissing(File) || QFileInfo(File).size() > SettingsSizeMax) return nullptr;
  return std::make_unique<QSettings>(File, QSettings::IniFormat);
}

QString DescribeWriteFailure(int Code, const QFileDevice& File) {
  switch (Code) {
    case ENOSPC: return "the disk is full";
#ifdef EDQUOT
    case EDQUOT: return "the disk quota is used up";
#endif
    case EFBIG: return "the file would be larger than the system allows";
    case EROFS: return "the disk is read-only";
    default: return File.errorString();
  }
}

bool WriteWholeFile(const QString& Path, const QByteArray& Bytes, QString& Reason) {
  QSaveFile File(Path);
  // A failed commit has already let the new file go; cancelWriting then
  // does nothing.
  const auto Fail = [&](int Code) {
    Reason = DescribeWriteFailure(Code, File);
    File.cancelWriting();
    return false;
  };
  // Unbuffered: each write reaches the system at once and fails there, with
  // the system's reason, instead of in a flush that QSaveFile's commit does
  // not check.
  errno = 0;
  if (!File.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return Fail(errno);
  for (qint64 Done = 0; Done < Bytes.size();) {
    errno = 0;
    const qint64 Wrote = File.write(Bytes.constData() + Done, Bytes.size() - Done);
    if (Wrote <= 0) return Fail(errno);
    Done += Wrote;
  }
  errno = 0;
  if (!SyncToDisk(File)) return Fail(errno);
  errno = 0;
  if (!File.commit()) return Fail(errno);
  return true;
}

}  // namespace platform
