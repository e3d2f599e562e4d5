// A saved capture as the stream's bytes (stream_bytes.h): read from its file
// when a view asks, never held whole, so that a capture of any size is
// viewed in bounded memory. A capture carries no times: each byte follows
// the one before at the line's rate. Qt Core.
#pragma once

#include <QFile>

#include "board/stream_bytes.h"

class TCaptureBytes : public TStreamBytes {
public:
  // Opens Path for reading; false, Error the system's reason.
  bool Open(const QString& Path, QString& Error);
  std::uint64_t Begin() const override { return 0; }
  std::uint64_t End() const override { return FSize; }
  std::string Read(std::uint64_t Offset, std::size_t Count) const override;
  double TimeNs(std::uint64_t Offset) const override { return static_cast<double>(Offset) * LineByteNs; }

private:
  mutable QFile FFile;
  std::uint64_t FSize = 0;
};
