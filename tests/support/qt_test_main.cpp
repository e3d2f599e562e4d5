// Test entry for every test binary: a QApplication on the offscreen platform
// (windows are real widgets, nothing needs a display), then GoogleTest.
// VELQUOR_TEST_PLATFORM names another platform: under Wine, which passes no
// QT_* variable on to a Windows program, the Windows tests run on Qt's
// windows platform so (on an X server of their own).
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  if (const QByteArray Platform = qgetenv("VELQUOR_TEST_PLATFORM"); !Platform.isEmpty())
    qputenv("QT_QPA_PLATFORM", Platform);
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
