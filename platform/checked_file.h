// Files that our programs keep for the user (scenes, the board's state, the
// settings), read and written so that nothing is lost and nothing waits:
// a file is read only when it is a regular file, found so before it is
// opened and again once it is open (a FIFO or a device would hold the
// program in its open or its reads), and only up to a limit; a file is
// written through QSaveFile, each write, the flush and the commit checked,
// so that a failure leaves the old file as it was and no new file behind,
// and says why in words ("the disk is full"). Qt Core; both systems.
#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QSettings>
#include <QString>
#include <memory>

namespace platform {

enum class TReadResult {
  Read,        // Bytes holds the whole file
  NotRegular,  // a FIFO, a device, a folder, a socket: not opened, or closed unread
  TooLarge,    // larger than the limit: nothing read beyond it
  Failed,      // missing, not readable, a read error: Reason tells
};

// Reads the regular file at Path whole, when it holds at most Limit bytes.
// Reason is set for every result but Read ("it is not a regular file", the
// system's words for a failure); Bytes is left empty then.
TReadResult ReadRegularFile(const QString& Path, qint64 Limit, QByteArray& Bytes, QString& Reason);

// Whether Path names a regular file, or nothing at all (a file yet to be
// made); false for a FIFO, a device, a folder, a socket.
bool IsRegularOrMissing(const QString& Path);

// The file in which QSettings keeps Organisation's Application settings
// for this user in its INI format (QSettings::setPath honoured), found
// without reading any settings file: constructing a QSettings for a name
// reads its files at once, and a FIFO there would hold it for ever.
QString UserSettingsPath(const QString& Organisation, const QString& Application);

// The user's settings file for Organisation's Application (UserSettingsPath,
// INI format), opened only when it is a regular file of at most 64 kB or
// not there yet; null otherwise (a FIFO, a device, a damaged giant), so that
// nothing waits on it and nothing is written over it. Every program's
// settings are opened here.
std::unique_ptr<QSettings> OpenUserSettings(const QString& Organisation, const QString& Application);

// Writes Bytes as the whole file at Path, in place of any file there. False,
// Reason in words (no full stop), when a write, the flush or the commit
// failed: the file at Path is then as it was, and no other file was left.
bool WriteWholeFile(const QString& Path, const QByteArray& Bytes, QString& Reason);

// The words for a failed write to File of the system's error Code (errno):
// "the disk is full" for ENOSPC, and so on; File's own reason
// (errorString) for codes without words of ours.
QString DescribeWriteFailure(int Code, const QFileDevice& File);

}  // namespace platform
