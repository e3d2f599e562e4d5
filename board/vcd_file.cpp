#include "board/vcd_file.h"

#include <QDir>

#include "platform/device_name.h"

namespace {

constexpr std::size_t ExportChunk = std::size_t{1} << 20;

}  // namespace

QString TVcdFile::Failure() const {
  return QString("cannot write the waveform %1: %2")
      .arg(QString::fromStdString(platform::LegibleDevicePath(QDir::toNativeSeparators(FFile.fileName()).toStdString())),
           FFile.errorString());
}

bool TVcdFile::Open(const QString& Path, const TVcdWriter::TTimeOf& TimeOf, std::uint64_t FirstOffset,
                    const std::string& Comment, QString& Error) {
  FFile.setFileName(Path);
  if (!FFile.open(QIODevice::WriteOnly)) {
    Error = Failure();
    return false;
  }
  FWriter = std::make_unique<TVcdWriter>(
      [this](std::string_view Text) {
        return FFile.write(Text.data(), static_cast<qint64>(Text.size())) == static_cast<qint64>(Text.size());
      },
      TimeOf, FirstOffset, Comment);
  return true;
}

bool TVcdFile::Commit(QString& Error) {
  const bool Written = FWriter && FWriter->Finish();
  if (Written && FFile.commit()) return true;
  Error = Failure();
  FFile.cancelWriting();
  return false;
}

bool ExportVcd(const TStreamBytes& Bytes, const QString& Path, const std::string& Comment, QString& Error) {
  TVcdFile File;
  const std::uint64_t First = Bytes.Begin();
  if (!File.Open(Path, [&Bytes](std::uint64_t Offset) { return Bytes.TimeNs(Offset); }, First, Comment, Error))
    return false;
  for (std::uint64_t Offset = First; Offset < Bytes.End();) {
    const std::string Piece = Bytes.Read(Offset, ExportChunk);
    if (Piece.empty()) break;
    File.Writer().Feed(Piece);
    Offset += Piece.size();
  }
  return File.Commit(Error);
}
