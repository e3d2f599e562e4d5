/*
 * Gathers the title's parts in a list and joins them last, so an absent scene name leaves no
 * trailing separator.
 */
#include "app/window_title.h"

#include <QStringList>

QString MixerWindowTitle(const TMixerTitleParts& Parts) {
  QStringList parts{QString::fromLatin1(kMixerProgramName)};
  parts << (Parts.PortNumber ? QStringLiteral("COM%1").arg(*Parts.PortNumber) : QStringLiteral("no board"));
  if (!Parts.SceneName.isEmpty()) parts << Parts.SceneName + (Parts.SceneModified ? QStringLiteral("*") : QString());
  return parts.join(QStringLiteral(" - "));
}
