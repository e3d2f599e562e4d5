// The window icon as the desktop takes it: every size of the program's own
// images drawn at its size, each read by Qt's own PNG reader without an image
// format plugin loaded (each plugin maps a library and its decoders into the
// program for good).
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <gtest/gtest.h>
#include <string>

#include "desktop/desktop_identity.h"

namespace {

// The image format plugins mapped into this process, one path a line.
std::string MappedImagePlugins() {
  QFile maps("/proc/self/maps");
  if (!maps.open(QIODevice::ReadOnly)) return "(no /proc/self/maps)";
  std::string found;
  for (const QByteArray& line : maps.readAll().split('\n')) {
    const std::string path = line.mid(line.indexOf('/')).toStdString();
    if (path.find("/imageformats/") != std::string::npos && found.find(path) == std::string::npos) found += path + "\n";
  }
  return found;
}

TEST(DesktopIdentityTest, EverySizeOfTheWindowIconIsReadWithoutImageFormatPlugins) {
#ifndef __linux__
  GTEST_SKIP() << "reads the process's map of its memory";
#endif
  ASSERT_TRUE(SetDesktopIdentity("org.velquor.MixerDemo"));
  const QIcon icon = QGuiApplication::windowIcon();
  const QList<QSize> sizes = icon.availableSizes();
  ASSERT_FALSE(sizes.isEmpty());
  for (const QSize& size : sizes) EXPECT_EQ(icon.pixmap(size).size(), size) << size.width();
  EXPECT_EQ(MappedImagePlugins(), "");
}

}  // namespace
