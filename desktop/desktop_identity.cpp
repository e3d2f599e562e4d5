#include "desktop/desktop_identity.h"

#include <QDir>
#include <QGuiApplication>
#include <QIcon>

bool SetDesktopIdentity(const QString& AppId) {
  QGuiApplication::setDesktopFileName(AppId);
  const QDir Images(QStringLiteral(":/icons/") + AppId);
  const QStringList Files = Images.entryList({QStringLiteral("*.png")}, QDir::Files);
  if (Files.isEmpty()) return false;
  QIcon Icon;
  for (const QString& File : Files) Icon.addFile(Images.filePath(File));
  QGuiApplication::setWindowIcon(Icon);
  return true;
}
