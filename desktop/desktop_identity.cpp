#include "desktop/desktop_identity.h"

#include "desktop/resource_icon_engine.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>

bool SetDesktopIdentity(const QString& AppId) {
  QGuiApplication::setDesktopFileName(AppId);
  const QDir Images(QStringLiteral(":/icons/") + AppId);
  const QStringList Files = Images.entryList({QStringLiteral("*.png")}, QDir::Files);
  if (Files.isEmpty()) return false;
  // Each image by its side, from its name; read only when drawn.
  QMap<int, QString> Sides;
  for (const QString& File : Files) {
    bool Sized = false;
    const int Side = QFileInfo(File).completeBaseName().toInt(&Sized);
    if (Sized && Side > 0) Sides.insert(Side, Images.filePath(File));
  }
  if (Sides.isEmpty()) return false;
  QGuiApplication::setWindowIcon(QIcon(new TResourceIconEngine(Sides)));
  return true;
}
