// The web page's set-up kept between runs (a kept token makes the settings
// file private to its owner) and the "Remote" dialog: a wrong address keeps
// it open with the reason, Copy puts the page's address on the clipboard,
// and the QR code is there where the system has a QR library.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "midi/midi_settings.h"
#include "remote/remote_dialog.h"
#include "remote/remote_qr.h"
#include "remote/remote_settings.h"
#include "remote/remote_token.h"

namespace {

// Gives each test a settings folder of its own, so nothing written by one test, or by the user's
// own mixer, is read by another.
class RemoteSettingsTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(FDir.isValid());
    // The path holds for the whole process but only for QSettings objects made afterwards, so it
    // is set before a test makes its first.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, FDir.path());
  }
  // QSettings itself works out the path; the two names must match those the settings code uses, or
  // the tests would look at another file.
  static QString FileName() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, "Velquor", "Velquor Mixer Demo").fileName();
  }
  QTemporaryDir FDir;
};

TEST_F(RemoteSettingsTest, KeepsTheTokenOnlyWhenAskedAndThenInAFileForItsOwnerAlone) {
  EXPECT_EQ(ReadRemoteSettings(), TRemoteSettings{});
  TRemoteSettings kept{true, "192.168.1.20:9000", true, NewRemoteToken()};
  QString error;
  ASSERT_TRUE(WriteRemoteSettings(kept, error)) << error.toStdString();
  EXPECT_EQ(ReadRemoteSettings(), kept);
#ifndef _WIN32
  // The owner's bits are left out of the mask, so the check passes whatever the owner may do.
  const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
  EXPECT_EQ(QFile::permissions(FileName()) & others, QFileDevice::Permissions{});
  // The MIDI set-up, in the same file, keeps it private.
  ASSERT_TRUE(WriteMidiSettings(TMidiSetup{}));
  EXPECT_EQ(QFile::permissions(FileName()) & others, QFileDevice::Permissions{});
#endif
  TRemoteSettings forgotten = kept;
  // The token text is still in the struct; clearing the flag alone must keep it from being written
  // and remove the one stored before.
  forgotten.KeepToken = false;
  ASSERT_TRUE(WriteRemoteSettings(forgotten, error));
  EXPECT_TRUE(ReadRemoteSettings().Token.empty());
  // The raw bytes are searched because an empty token from the reader could also mean a stored one
  // that was merely ignored.
  QFile file(FileName());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_FALSE(file.readAll().contains(QByteArray::fromStdString(kept.Token)));
}

TEST_F(RemoteSettingsTest, ADamagedTokenIsNotTaken) {
  QSettings settings(QSettings::IniFormat, QSettings::UserScope, "Velquor", "Velquor Mixer Demo");
  settings.setValue("remote/keepToken", true);
  settings.setValue("remote/token", "short");
  settings.sync();
  // The wish to keep a token survives a token that is refused: the two values are judged apart.
  EXPECT_TRUE(ReadRemoteSettings().KeepToken);
  EXPECT_TRUE(ReadRemoteSettings().Token.empty());
}

TEST(RemoteDialog, AWrongAddressKeepsItOpenWithTheReason) {
  TRemoteDialog dialog(TRemoteSettings{}, {});
  dialog.findChild<QCheckBox*>("serveCheck")->setChecked(true);
  dialog.findChild<QLineEdit*>("listenEdit")->setText("0.0.0.0");
  // A dialog never shown is not visible, so without this the check after accept() would fail even
  // when the address is refused.
  dialog.show();
  dialog.accept();
  EXPECT_TRUE(dialog.isVisible());
  const auto* error = dialog.findChild<QLabel*>("listenError");
  EXPECT_FALSE(error->isHidden());
  EXPECT_TRUE(error->text().contains("every interface")) << error->text().toStdString();
  dialog.findChild<QLineEdit*>("listenEdit")->setText(" 192.168.1.20 ");
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  const TRemoteSettings chosen = dialog.Settings();
  EXPECT_TRUE(chosen.Serve);
  // The spaces typed around the address are gone, and no port has been added to it.
  EXPECT_EQ(chosen.Listen, "192.168.1.20");
  EXPECT_FALSE(chosen.KeepToken);
}

TEST(RemoteDialog, ShowsTheAddressWithACopyButtonAndItsQrCode) {
  const QString address = "http://127.0.0.1:8470/#token=0123456789abcdef0123456789abcdef";
  TRemoteDialog dialog(TRemoteSettings{true, "", false, ""}, address);
  EXPECT_EQ(dialog.findChild<QLineEdit*>("addressEdit")->text(), address);
  dialog.findChild<QPushButton*>("copyButton")->click();
  EXPECT_EQ(QApplication::clipboard()->text(), address);
  const auto* qr = dialog.findChild<QLabel*>("qrLabel");
  // Checked both ways: a label without the library fails, and so does a library without the label.
  EXPECT_EQ(qr != nullptr, RemoteQrAvailable());
  if (qr != nullptr) {
    // Dark and light modules both, with a light quiet zone around.
    const QImage image = qr->pixmap().toImage();
    // Even the smallest QR code, 21 modules a side, comes to (21 + 8) * 4 = 116 pixels with four
    // modules of border on both sides and four pixels to a module.
    EXPECT_GT(image.width(), 100);
    EXPECT_EQ(image.pixelColor(1, 1), QColor(Qt::white));
    // Four border modules of four pixels take up pixels 0 to 15, so 17 lies inside the code's
    // first module, while 1 above lies in the border.
    EXPECT_EQ(image.pixelColor(4 * 4 + 1, 4 * 4 + 1), QColor(Qt::black));  // the finder pattern's corner
  }
  // With no address to show, the field is not built at all, rather than left empty.
  EXPECT_EQ(TRemoteDialog(TRemoteSettings{}, {}).findChild<QLineEdit*>("addressEdit"), nullptr);
}

TEST(RemoteDialog, SaysHowManyMessagesWereDroppedOnlyWhenSomeWere) {
  const QString status = "12 messages from web pages came faster than the mixer could take them in.";
  const TRemoteDialog dropped(TRemoteSettings{}, {}, status);
  const auto* label = dropped.findChild<QLabel*>("pageStatus");
  // Stops the test here when the label is missing, since the next line dereferences it.
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), status);
  EXPECT_EQ(TRemoteDialog(TRemoteSettings{}, {}).findChild<QLabel*>("pageStatus"), nullptr);
}

}  // namespace
