// The board's window shows the model's state: real widgets on the offscreen
// platform, fed by what the real link sent.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <QListWidget>
#include <QTableWidget>
#include <QtTest/QTest>
#include <cstdio>
#include <cstdlib>

#include "board/board_window.h"
#include "platform/device_name.h"
#include "tests/board/link_on_pty.h"
#include "tests/support/decimal_separator.h"
#ifndef _WIN32
#include "tests/support/full_disk.h"
#endif

using namespace velquor::test;

namespace {

// Bytes go into a TBoardModel, and the checks read back what a TBoardWindow over that model
// displays, finding its widgets by object name. The fixture's Feed() refreshes the window at once,
// so a check can follow it directly; the test of the scheduled refresh feeds the model itself and
// waits on the event loop instead. The saving tests go on from the window to the files it writes.
// GoogleTest builds the fixture anew for each test, so counts and byte offsets start from zero.
class BoardWindowTest : public ::testing::Test {
protected:
  QString Label(const char* Name) { return FWindow.findChild<QLabel*>(Name)->text(); }
  // A cell without an item reads as an empty string, so a missing item shows up as a failed
  // comparison and not as a crash.
  QString Cell(const char* Table, int Row, int Column) {
    const QTableWidgetItem* Item = FWindow.findChild<QTableWidget*>(Table)->item(Row, Column);
    return Item ? Item->text() : QString();
  }
  // The model takes the bytes first, then the window is redrawn synchronously; without the
  // Refresh() the labels would still show the state before these bytes.
  void Feed(const std::string& Bytes) {
    FModel.Feed(Bytes);
    FWindow.Refresh();
  }

  // Declared before the window because members are built in this order and destroyed in reverse:
  // the window is given the model at construction and must not outlive it.
  TBoardModel FModel;
  TBoardWindow FWindow{FModel, "/dev/pts/77"};
};

TEST_F(BoardWindowTest, ShowsTheStateTheStartUpLeaves) {
  FWindow.show();
  EXPECT_EQ(FWindow.windowTitle(), "Velquor Virtual Board - /dev/pts/77");
  EXPECT_EQ(Label("device"), "/dev/pts/77");
  EXPECT_EQ(Label("mute"), "not set");
  // Before any bytes arrive a coefficient's value is a dash, which keeps "never written" apart
  // from a written zero.
  EXPECT_EQ(Cell("coefficients", 0, 2), QString::fromUtf8("\u2014"));

  LinkOnPty Link;
  ASSERT_TRUE(Link.Connected());
  SendStartUp(Link.Processor());
  Feed(Link.Take());

  EXPECT_EQ(Label("address"), "0xF1");
  EXPECT_EQ(Label("mute"), "on (output muted)");
  EXPECT_EQ(Label("monitorRoute"), "channel 2");
  EXPECT_EQ(Label("program"), "5 words from 0x0000");
  EXPECT_EQ(Label("frames"), "26 command, 2 codec");
  EXPECT_EQ(Label("errors"), "0");
  const struct {
    const char* Table;
    int Row, Column;
    // A QString and not a literal, because the gain texts are put together at run time with the
    // locale's decimal separator.
    QString Text;
  } Cells[] = {
      // Index, role, value, hex, gain.
      {"coefficients", 0, 1, "channel 1 gain"},
      {"coefficients", 0, 2, "16870186"},
      {"coefficients", 0, 3, "0x01016B2A"},
      {"coefficients", 0, 4, "+0" + ExpectedDecimalSeparator() + "05 dB"},
      {"coefficients", 1, 4, "+12" + ExpectedDecimalSeparator() + "00 dB"},
      {"coefficients", 4, 4, "off"},
      {"coefficients", 10, 1, "sum gain, second coefficient"},
      {"coefficients", 11, 3, "0x1B1B1B1B"},
      // Registers in the order the mixer writes them: reset first.
      {"codec0", 0, 0, "15"},
      {"codec0", 0, 1, "reset"},
      {"codec0", 8, 1, "digital audio interface format"},
      {"codec0", 8, 2, "0x046 (70)"},
      {"codec1", 8, 2, "0x006 (6)"},
  };
  for (const auto& Expected : Cells)
    EXPECT_EQ(Cell(Expected.Table, Expected.Row, Expected.Column), Expected.Text)
        << Expected.Table << " row " << Expected.Row << " column " << Expected.Column;
}

// Under German regional settings the C library itself must write a comma:
// otherwise the run tests nothing that a German user sees (the locale was
// not generated on this machine).
TEST(BoardLocale, TheUsersLocaleIsRealForTheCLibraryToo) {
  // snprintf takes its decimal separator from the C library's locale, not from Qt's, so this
  // checks that side on its own: 0.05 must print as "0,05" where a comma is expected.
  char Text[16];
  std::snprintf(Text, sizeof Text, "%.2f", 0.05);
  EXPECT_EQ(QString(Text), "0" + ExpectedDecimalSeparator() + "05") << "LC_ALL=" << (std::getenv("LC_ALL") ? std::getenv("LC_ALL") : "");
}

// The lengths are passed to std::string because the frames contain zero bytes, at which a plain
// literal would end. Values and indexes travel lowest byte first: 00 00 00 01 is 0x01000000, and
// C8 opens the index frame's data for 200. The two frames take 12 bytes each, so the stray 55 lies
// at offset 24.
TEST_F(BoardWindowTest, ListsErrorsAndRowsForCoefficientsBeyondTheMap) {
  // Coefficient 200 (value 1.0), then a stray byte.
  Feed(std::string("\x1B\x00\xF1\x00\x20\x00\x00\x00\x00\x01\x1B\x01", 12) +
       std::string("\x1B\x00\xF1\x00\x20\x20\xC8\x01\x00\x00\x1B\x01", 12) + "\x55");
  QTableWidget* Coefficients = FWindow.findChild<QTableWidget*>("coefficients");
  // Twelve rows, 0 to 11, are there for the map; coefficient 200 gets a thirteenth, at row 12.
  ASSERT_EQ(Coefficients->rowCount(), 13);
  EXPECT_EQ(Cell("coefficients", 12, 0), "200");
  EXPECT_EQ(Cell("coefficients", 12, 1), "unused");
  EXPECT_EQ(Cell("coefficients", 12, 4), "+0" + ExpectedDecimalSeparator() + "00 dB");
  EXPECT_EQ(Label("errors"), "1");
  QListWidget* Errors = FWindow.findChild<QListWidget*>("errorList");
  ASSERT_EQ(Errors->count(), 1);
  EXPECT_TRUE(Errors->item(0)->text().startsWith("@000024 error: byte 0x55")) << Errors->item(0)->text().toStdString();
}

// Mute on for device 0x22 (ignored), then two value frames for this
// processor and their index frame: the first value is replaced, a warning.
TEST_F(BoardWindowTest, CountsFramesForAnotherDeviceAndShowsTheLatestWarning) {
  // The frame for 0x22 fills offsets 0 to 7 and the first value frame 8 to 19, so the warning
  // carries offset 20, where the second value frame starts. The ignored frame still counts among
  // the 4 command frames.
  Feed(std::string("\x1B\x00\x22\x02\x00\x01\x1B\x01", 8) +
       std::string("\x1B\x00\xF1\x00\x20\x00\x00\x00\x00\x01\x1B\x01", 12) +
       std::string("\x1B\x00\xF1\x00\x20\x00\x00\x00\x00\x02\x1B\x01", 12) +
       std::string("\x1B\x00\xF1\x00\x20\x20\x00\x01\x00\x00\x1B\x01", 12));
  EXPECT_EQ(Label("mute"), "not set");
  EXPECT_EQ(Label("frames"), "4 command, 0 codec, 1 for another device (ignored)");
  EXPECT_EQ(Label("errors"), "0");
  EXPECT_EQ(Label("warnings"), "1, latest kept: @000020 warning: two value frames in a row: the value 0x01000000 "
                               "before this one went to no coefficient");
  // The index frame takes the value that came last, so coefficient 0 gets the second one.
  EXPECT_EQ(Cell("coefficients", 0, 3), "0x02000000");
}

TEST_F(BoardWindowTest, TheErrorListShowsTheLatestErrorsAppendedAsTheyCome) {
  // 1B 7E is one error each, at the offset of its 7E: 1, 3, 5, ...
  const auto Errors = [](int Count) {
    std::string Bytes;
    for (int i = 0; i < Count; ++i) Bytes += "\x1B\x7E";
    return Bytes;
  };
  QListWidget* List = FWindow.findChild<QListWidget*>("errorList");
  Feed(Errors(150));
  ASSERT_EQ(List->count(), 150);
  // The item's address is kept to compare after the next feed: a list that was cleared and
  // refilled would hold other items.
  QListWidgetItem* Latest = List->item(149);
  Feed(Errors(80));
  // 150 + 80 makes 230 errors, of which the oldest 30 are dropped from the list; row 0 now holds
  // the line that counts them.
  ASSERT_EQ(List->count(), 1 + TBoardWindow::ShownErrors);
  EXPECT_EQ(List->item(0)->text(), "30 earlier errors not shown");
  // Error 149, counted from 0, moves up by the 30 dropped rows and down by the one notice row, to
  // row 120.
  EXPECT_EQ(List->item(1 + 149 - 30), Latest) << "the rows were built anew, not appended to";
  Feed(Errors(4000));  // more than the model keeps and the list shows
  ASSERT_EQ(List->count(), 1 + TBoardWindow::ShownErrors);
  EXPECT_EQ(List->item(0)->text(), "4030 earlier errors not shown");
  // Error n, counted from 0, lies at offset 2n + 1; the last of 4230 is n = 4229, at 8459.
  EXPECT_TRUE(List->item(TBoardWindow::ShownErrors)->text().startsWith("@008459 error:"))
      << List->item(TBoardWindow::ShownErrors)->text().toStdString();
  EXPECT_EQ(Label("errors"), "4230");
}

TEST_F(BoardWindowTest, AScheduledRefreshFollowsTheModel) {
  // Goes to the model directly, since the fixture's Feed() would refresh at once and leave nothing
  // for the scheduled refresh to show.
  FModel.Feed(std::string("\x1B\x00\xF1\x02\x00\x01\x1B\x01", 8));
  FWindow.ScheduleRefresh();
  EXPECT_EQ(Label("mute"), "not set");  // not yet: refreshes are gathered
  // QTRY_COMPARE runs the event loop while it waits, which lets the gathered refresh happen.
  QTRY_COMPARE(Label("mute"), QString("on (output muted)"));
}

TEST_F(BoardWindowTest, TheContextMenuSavesTheStateAsAScene) {
  LinkOnPty Link;
  ASSERT_TRUE(Link.Connected());
  SendStartUp(Link.Processor());
  Feed(Link.Take());
  FWindow.show();
  QAction* Save = FWindow.findChild<QAction*>("saveScene");
  ASSERT_NE(Save, nullptr);
  EXPECT_EQ(Save->text(), "Save state as scene...");
  EXPECT_TRUE(FWindow.actions().contains(Save));
  // With this policy Qt builds the context menu from the widget's own actions(), so the action
  // must be in that list as well as exist.
  EXPECT_EQ(FWindow.contextMenuPolicy(), Qt::ActionsContextMenu);

  QTemporaryDir Folder;
  ASSERT_TRUE(Folder.isValid());
  const QString Path = Folder.filePath("state.vq");
  bool Asked = false;
  // Queued before the trigger because trigger() does not return until the dialog closes; the timer
  // fires inside the dialog's own event loop and answers it from there.
  QTimer::singleShot(0, [&] {
    auto* Dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!Dialog) return;
    Asked = true;
    Dialog->selectFile(Path);
    // accept() is protected in QFileDialog, so it is called by name through the meta-object.
    QMetaObject::invokeMethod(Dialog, "accept");
  });
  Save->trigger();
  ASSERT_TRUE(Asked) << "no file dialog came up";
  QFile File(Path);
  ASSERT_TRUE(File.open(QIODevice::ReadOnly));
  const QByteArray Scene = File.readAll();
  EXPECT_TRUE(Scene.startsWith("# velquor_board ")) << Scene.toStdString();
  // The line breaks inside each text require these lines to be whole and to follow one another in
  // this order.
  for (const char* Line : {"\ngain ch1 pos 166\ngain ch2 pos 0\ngain ch3 pos 1000\ngain ch4 pos 250\ngain sum pos 500\n",
                           "\nmonitor 2\nmute on\n"})
    EXPECT_TRUE(Scene.contains(Line)) << Line << "\n" << Scene.toStdString();
}

TEST_F(BoardWindowTest, AFileThatCannotBeWrittenIsNamedInTheReason) {
  QTemporaryDir Folder;
  ASSERT_TRUE(Folder.isValid());
  // The folder "missing" is never created, so the file cannot be opened for writing.
  const QString Path = Folder.filePath("missing/state.vq");
  QString Error;
  EXPECT_FALSE(FWindow.SaveScene(Path, Error));
  // The path as messages show a file name (legible, shortened past its limit).
  const QString Shown = QString::fromStdString(platform::LegibleDevicePath(QDir::toNativeSeparators(Path).toStdString()));
  EXPECT_TRUE(Error.contains(Shown)) << Error.toStdString();
  EXPECT_FALSE(QFile::exists(Path));
}

#ifndef _WIN32
// The state as JSON and as a scene over files kept before, on a full disk:
// both stay as they were, and the reason says the disk is full.
TEST_F(BoardWindowTest, OnAFullDiskTheFilesKeptBeforeStayAndTheReasonSaysSo) {
  // Without a folder on such a disk the test hands over to RunOnAFullDisk(); the steps below need
  // the folder.
  if (FullDiskFolder().empty()) return RunOnAFullDisk();
  const QString Json = QString::fromStdString(FullDiskFolder()) + "/state.json";
  const QString Scene = QString::fromStdString(FullDiskFolder()) + "/state.vq";
  QString Error;
  // Both files are written while there is still room, and their bytes are read before the disk is
  // filled, to have something to compare with afterwards.
  ASSERT_TRUE(FWindow.SaveStateJson(Json, Error)) << Error.toStdString();
  ASSERT_TRUE(FWindow.SaveScene(Scene, Error)) << Error.toStdString();
  const auto Bytes = [](const QString& Path) {
    QFile File(Path);
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
  };
  const QByteArray JsonBefore = Bytes(Json), SceneBefore = Bytes(Scene);
  ASSERT_TRUE(FillTheDisk());
  EXPECT_FALSE(FWindow.SaveStateJson(Json, Error));
  EXPECT_TRUE(Error.endsWith("state.json: the disk is full")) << Error.toStdString();
  EXPECT_FALSE(FWindow.SaveScene(Scene, Error));
  // Error is reused from the JSON attempt, but the file name in the expected ending keeps that
  // earlier reason from passing for this one.
  EXPECT_TRUE(Error.endsWith("state.vq: the disk is full")) << Error.toStdString();
  EXPECT_EQ(Bytes(Json), JsonBefore);
  EXPECT_EQ(Bytes(Scene), SceneBefore);
}
#endif

}  // namespace
