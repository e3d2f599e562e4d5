// Where Open and Save start: the last scene's folder, else the user's
// Documents, else home; never the working folder (an install folder when the
// mixer is started from a shortcut).
#include <gtest/gtest.h>

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "app/scene_dialog_start.h"

namespace {

TEST(SceneDialogStart, TheLastScenesFolderElseTheDocuments) {
  QTemporaryDir Dir;
  ASSERT_TRUE(Dir.isValid());
  const QString Scenes = QDir(Dir.path()).absolutePath();
  const QString Documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  const QString Expected = QDir(Documents).exists() ? Documents : QDir::homePath();
  ASSERT_NE(QDir(Expected).absolutePath(), QDir::currentPath()) << "the test runs in the folder it must not give";
  struct TCase {
    const char* Name;
    QString LastScene;
    QString Open;
    QString Save;
  };
  const TCase Cases[] = {
      {"a scene opened or saved", Scenes + "/live.vq", Scenes, Scenes + "/live.vq"},
      {"no scene yet", {}, Expected, QDir(Expected).filePath("scene.vq")},
      {"the scene's folder is gone", Scenes + "/gone/live.vq", Expected, QDir(Expected).filePath("scene.vq")},
  };
  for (const TCase& Case : Cases) {
    EXPECT_EQ(SceneOpenStart(Case.LastScene), Case.Open) << Case.Name;
    EXPECT_EQ(SceneSaveStart(Case.LastScene, "scene.vq"), Case.Save) << Case.Name;
  }
}

#ifndef _WIN32
// A home without a Documents folder: home itself.
TEST(SceneDialogStart, AHomeWithoutDocumentsStartsAtHome) {
  QTemporaryDir Home;
  ASSERT_TRUE(Home.isValid());
  const QByteArray OldHome = qgetenv("HOME"), OldConfig = qgetenv("XDG_CONFIG_HOME");
  qputenv("HOME", Home.path().toLocal8Bit());
  qunsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(SceneOpenStart({}), QDir::homePath());
  ASSERT_TRUE(QDir(Home.path()).mkdir("Documents"));
  EXPECT_EQ(SceneOpenStart({}), Home.path() + "/Documents");
  qputenv("HOME", OldHome);
  if (!OldConfig.isEmpty()) qputenv("XDG_CONFIG_HOME", OldConfig);
}
#endif

}  // namespace
