// A Value Change Dump written to a file whole (vcd_writer.h): the file is
// replaced only once every byte of it was written and committed, and is left
// as it was when anything fails; the reason names the file, in words where
// platform/checked_file has them ("the disk is full"). A dump can be far
// larger than memory, so it is written as it is made, in pieces, by the
// same rules as WriteWholeFile. Qt Core (QSaveFile).
#pragma once

#include <QSaveFile>
#include <QString>
#include <memory>

#include "board/stream_bytes.h"
#include "board/vcd_writer.h"

class TVcdFile {
public:
  // Opens Path to be replaced; false, Error "cannot write the waveform FILE: reason".
  bool Open(const QString& Path, const TVcdWriter::TTimeOf& TimeOf, std::uint64_t FirstOffset, const std::string& Comment,
            QString& Error);
  TVcdWriter& Writer() { return *FWriter; }
  // Ends the dump and replaces the file; false, Error the reason.
  bool Commit(QString& Error);

private:
  // "cannot write the waveform FILE: " and the reason for the system's error Code.
  QString Failure(int Code) const;

  QSaveFile FFile;
  std::unique_ptr<TVcdWriter> FWriter;
  int FWriteError = 0;  // the system's error of the write that failed
};

// Writes the bytes of Bytes that it holds, from Begin to End, to Path as a
// Value Change Dump timed as Bytes says; false, Error the reason.
bool ExportVcd(const TStreamBytes& Bytes, const QString& Path, const std::string& Comment, QString& Error);
