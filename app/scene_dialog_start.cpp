/*
 * Probes the disk on every call, so a remembered folder counts only while it still exists.
 */
#include "app/scene_dialog_start.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

bool IsFolder(const QString& Path) { return !Path.isEmpty() && QFileInfo(Path).isDir(); }

}  // namespace

QString SceneOpenStart(const QString& LastScene) {
  if (!LastScene.isEmpty()) {
    const QString Folder = QFileInfo(LastScene).absolutePath();
    if (IsFolder(Folder)) return Folder;
  }
  const QString Documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  return IsFolder(Documents) ? Documents : QDir::homePath();
}

QString SceneSaveStart(const QString& LastScene, const QString& DefaultName) {
  // Only the folder has to exist: a scene file since deleted is still proposed under its old name.
  if (!LastScene.isEmpty() && IsFolder(QFileInfo(LastScene).absolutePath())) return QFileInfo(LastScene).absoluteFilePath();
  // The empty argument goes straight to Documents or home.
  return QDir(SceneOpenStart({})).filePath(DefaultName);
}
