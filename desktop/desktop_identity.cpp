#include "desktop/desktop_identity.h"

#include "desktop/resource_icon_engine.h"
#include "desktop/window_titles.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>

bool SetDesktopIdentity(const QString& AppId) {
  QGuiApplication::setDesktopFileName(AppId);
  KeepWindowTitlesLegible();
  const QDir Images(QStringLiteral(":/icons/") + AppId);
  // Each image by its side, from its name "<side>.png"; read only when drawn.
  // The names are matched here, not by a name filter of QDir: a filter is a
  // regular expression compiled at run time, a few hundred kB of memory.
  QMap<int, QString> Sides;
  for (const QString& File : Images.entryList(QDir::Files)) {
    if (!File.endsWith(QStringLiteral(".png"))) continue;
    bool Sized = false;
    const int Side = QFileInfo(File).completeBaseName().toInt(&Sized);
    if (Sized && Side > 0) Sides.insert(Side, Images.filePath(File));
  }
  if (Sides.isEmpty()) return false;
  QGuiApplication::setWindowIcon(QIcon(new TResourceIconEngine(Sides)));
  return true;
}
