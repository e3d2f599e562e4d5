/*
 * Converts scene text to and from the byte arrays of the platform's file calls, and turns the read
 * result into a bool.
 */
#include "app/scene_file_io.h"

#include "platform/checked_file.h"

namespace {

// A scene is a few lines; a larger file is not one.
constexpr qint64 kSceneSizeMax = qint64{1} << 20;

}  // namespace

bool ReadSceneText(const QString& Path, std::string& Text, QString& Reason) {
  QByteArray Bytes;
  switch (platform::ReadRegularFile(Path, kSceneSizeMax, Bytes, Reason)) {
    // Text is assigned only here, so a failed read leaves the caller's text alone.
    case platform::TReadResult::Read: Text = Bytes.toStdString(); return true;
    case platform::TReadResult::TooLarge: Reason = "The file is larger than 1 MB: not a scene."; return false;
    // Reason stays as ReadRegularFile left it.
    case platform::TReadResult::NotRegular:
    case platform::TReadResult::Failed: return false;
  }
  return false;
}

bool WriteSceneText(const QString& Path, const std::string& Scene, QString& Reason) {
  return platform::WriteWholeFile(Path, QByteArray::fromStdString(Scene), Reason);
}
