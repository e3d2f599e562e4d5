/*
 * Opens a capture once, then serves each read by seeking, within the size noted at opening.
 */
#include "board/capture_bytes.h"

bool TCaptureBytes::Open(const QString& Path, QString& Error) {
  FFile.setFileName(Path);
  if (!FFile.open(QIODevice::ReadOnly)) {
    Error = FFile.errorString();
    return false;
  }
  FSize = static_cast<std::uint64_t>(FFile.size());
  return true;
}

std::string TCaptureBytes::Read(std::uint64_t Offset, std::size_t Count) const {
  if (Offset >= FSize || !FFile.seek(static_cast<qint64>(Offset))) return {};
  // Offset is below FSize here, so the subtraction cannot wrap: of 10 bytes, Offset 8 and Count 5
  // give 2.
  Count = static_cast<std::size_t>(std::min<std::uint64_t>(Count, FSize - Offset));
  std::string Bytes(Count, '\0');
  const qint64 Got = FFile.read(Bytes.data(), static_cast<qint64>(Count));
  Bytes.resize(Got > 0 ? static_cast<std::size_t>(Got) : 0);
  return Bytes;
}
