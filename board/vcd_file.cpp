/*
 * Streams a waveform dump into a QSaveFile, which leaves the target alone until the commit. Open
 * makes the writer, so it must succeed before Writer is used, and Commit comes last. A write that
 * fails during feeding is told only by Commit, from the error code the sink kept.
 */
#include "board/vcd_file.h"

#include <QDir>
#include <cerrno>

#include "platform/checked_file.h"
#include "platform/device_name.h"

namespace {

constexpr std::size_t ExportChunk = std::size_t{1} << 20;

}  // namespace

QString TVcdFile::Failure(int Code) const {
  return QString("cannot write the waveform %1: %2")
      .arg(QString::fromStdString(platform::LegibleDevicePath(QDir::toNativeSeparators(FFile.fileName()).toStdString())),
           platform::DescribeWriteFailure(Code, FFile));
}

bool TVcdFile::Open(const QString& Path, const TVcdWriter::TTimeOf& TimeOf, std::uint64_t FirstOffset,
                    const std::string& Comment, QString& Error) {
  FFile.setFileName(Path);
  // Unbuffered: the writer hands over pieces of a megabyte, and each write
  // fails at once with the system's reason rather than in a flush at the
  // commit.
  errno = 0;
  if (!FFile.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
    Error = Failure(errno);
    return false;
  }
  FWriter = std::make_unique<TVcdWriter>(
      [this](std::string_view Text) {
        // A write may take part of the text: after 1000 of 3000 bytes, the next starts at byte
        // 1000 with 2000 left.
        for (std::size_t Done = 0; Done < Text.size();) {
          errno = 0;
          const qint64 Wrote = FFile.write(Text.data() + Done, static_cast<qint64>(Text.size() - Done));
          if (Wrote <= 0) {
            // Kept at once, since later calls may change errno before Commit words the reason.
            FWriteError = errno;
            return false;
          }
          Done += static_cast<std::size_t>(Wrote);
        }
        return true;
      },
      TimeOf, FirstOffset, Comment);
  return true;
}

bool TVcdFile::Commit(QString& Error) {
  // Finish hands over the text still gathered, so it must precede the commit.
  const bool Written = FWriter && FWriter->Finish();
  if (!Written) {
    Error = Failure(FWriteError);
    FFile.cancelWriting();
    return false;
  }
  errno = 0;
  if (FFile.commit()) return true;
  Error = Failure(errno);
  return false;
}

bool ExportVcd(const TStreamBytes& Bytes, const QString& Path, const std::string& Comment, QString& Error) {
  TVcdFile File;
  const std::uint64_t First = Bytes.Begin();
  // The writer adds First to its own count before asking for a time, so Bytes gets its own
  // offsets.
  if (!File.Open(Path, [&Bytes](std::uint64_t Offset) { return Bytes.TimeNs(Offset); }, First, Comment, Error))
    return false;
  for (std::uint64_t Offset = First; Offset < Bytes.End();) {
    const std::string Piece = Bytes.Read(Offset, ExportChunk);
    // An empty piece would leave Offset unchanged and the loop without end.
    if (Piece.empty()) break;
    File.Writer().Feed(Piece);
    Offset += Piece.size();
  }
  return File.Commit(Error);
}
