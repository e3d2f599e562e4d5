// The board's window as an engineer's instrument: errors grouped by kind,
// Clear and Pause, the state copied and saved as --decode --json prints it,
// the line's rates, the row that changed last, and a window that opens
// within the screen's free area with all of its content reachable. Real
// widgets on the offscreen platform; the screen's size is the platform's
// (the ctest entries set it, and say which they set).
#include <gtest/gtest.h>

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <cstdlib>
#include <string>

#include "board/board_window.h"
#include "board/error_kinds.h"
#include "tests/board/board_process.h"
#include "tests/board/link_on_pty.h"

using namespace velquor::test;

namespace {

// A byte between frames: one error at its offset.
const std::string kStray = "\x55";
// 1B 7E between frames: one error of another kind, at the 7E.
const std::string kBadEscape = "\x1B\x7E";
// Coefficient Index set to Value: a value frame and an index frame.
std::string Coefficient(int Index, int Value) {
  std::string Bytes("\x1B\x00\xF1\x00\x20\x00", 6);
  for (int Shift = 0; Shift < 32; Shift += 8) Bytes += static_cast<char>((Value >> Shift) & 0xFF);
  Bytes += std::string("\x1B\x01\x1B\x00\xF1\x00\x20\x20", 8);
  Bytes += static_cast<char>(Index);
  Bytes += std::string("\x01\x00\x00\x1B\x01", 5);
  return Bytes;
}

class BoardInstrumentTest : public ::testing::Test {
protected:
  QString Label(const char* Name) { return FWindow.findChild<QLabel*>(Name)->text(); }
  QTableWidget* Table(const char* Name) { return FWindow.findChild<QTableWidget*>(Name); }
  QString Cell(const char* Name, int Row, int Column) {
    const QTableWidgetItem* Item = Table(Name)->item(Row, Column);
    return Item ? Item->text() : QString();
  }
  bool Bold(const char* Name, int Row) {
    const QTableWidgetItem* Item = Table(Name)->item(Row, 0);
    return Item && Item->font().bold();
  }
  void Feed(const std::string& Bytes) {
    FModel.Feed(Bytes);
    FWindow.CountBytes(Bytes.size());
    FWindow.Refresh();
  }
  QPushButton* Button(const char* Name) { return FWindow.findChild<QPushButton*>(Name); }

  TBoardModel FModel;
  TBoardWindow FWindow{FModel, "/dev/pts/77"};
};

TEST(ErrorKindKeyTest, MessagesThatDifferInTheirNumbersAreOneKind) {
  const struct {
    const char* Message;
    const char* Key;
  } Cases[] = {
      {"byte 0x55 between frames (a frame begins with 1B)", "byte # between frames (a frame begins with #"},
      {"byte 0x7E between frames (a frame begins with 1B)", "byte # between frames (a frame begins with #"},
      {"chip select of codec 1 rose after 3 bits", "chip select of codec # rose after # bits"},
      {"the stream ends", "the stream ends"},
      {"", ""},
  };
  for (const auto& Case : Cases) EXPECT_EQ(ErrorKindKey(Case.Message), Case.Key) << Case.Message;
}

TEST_F(BoardInstrumentTest, ErrorsAreGroupedByKindWithTheirCountAndTheLatestOffsetAndTime) {
  // Each error after a good frame of 24 bytes: 55 at 0, 1B 7E (the error
  // at 26), 55 at 51, 1B 7E (at 77), 1B 7E (at 103).
  const std::string Good = Coefficient(0, 1);
  Feed(kStray + Good + kBadEscape + Good + kStray + Good + kBadEscape + Good + kBadEscape);
  QTableWidget* Kinds = Table("errorKinds");
  ASSERT_EQ(Kinds->rowCount(), 2);
  // Count, latest at, time, the latest error; in the order the kinds came.
  EXPECT_EQ(Cell("errorKinds", 0, 0), "2");
  EXPECT_EQ(Cell("errorKinds", 0, 1), "@000051");
  EXPECT_TRUE(Cell("errorKinds", 0, 3).startsWith("byte 0x55")) << Cell("errorKinds", 0, 3).toStdString();
  EXPECT_EQ(Cell("errorKinds", 1, 0), "3");
  EXPECT_EQ(Cell("errorKinds", 1, 1), "@000103");
  for (int Row = 0; Row < 2; ++Row)
    EXPECT_TRUE(QTime::fromString(Cell("errorKinds", Row, 2), "HH:mm:ss.zzz").isValid())
        << Cell("errorKinds", Row, 2).toStdString();
  EXPECT_EQ(Label("errors"), "5");
}

TEST_F(BoardInstrumentTest, AFloodBeyondTheKeptErrorsStillAddsUpToTheCount) {
  std::string Flood;
  for (int i = 0; i < 3000; ++i) Flood += kBadEscape;
  Feed(kStray + Flood);
  QTableWidget* Kinds = Table("errorKinds");
  std::uint64_t Sum = 0;
  for (int Row = 0; Row < Kinds->rowCount(); ++Row) Sum += Cell("errorKinds", Row, 0).toULongLong();
  EXPECT_EQ(Sum, 3001u);
  EXPECT_EQ(Label("errors"), "3001");
}

TEST_F(BoardInstrumentTest, ClearStartsTheCountsAndErrorsAfreshAndKeepsTheState) {
  LinkOnPty Link;
  ASSERT_TRUE(Link.Connected());
  SendStartUp(Link.Processor());
  Feed(Link.Take() + kStray + kBadEscape);
  ASSERT_EQ(Label("errors"), "2");
  const QString Address = Label("address"), Mute = Label("mute"), Gain = Cell("coefficients", 0, 2);
  QTest::mouseClick(Button("clear"), Qt::LeftButton);
  EXPECT_EQ(Label("errors"), "0");
  EXPECT_EQ(Label("frames"), "0 command, 0 codec");
  EXPECT_EQ(Table("errorKinds")->rowCount(), 0);
  EXPECT_EQ(FWindow.findChild<QListWidget*>("errorList")->count(), 0);
  EXPECT_EQ(Label("address"), Address);
  EXPECT_EQ(Label("mute"), Mute);
  EXPECT_EQ(Cell("coefficients", 0, 2), Gain);
  // Counting goes on from there.
  Feed(Coefficient(5, 5) + kStray);
  EXPECT_EQ(Label("errors"), "1");
  EXPECT_EQ(Cell("errorKinds", 0, 0), "1");
  EXPECT_EQ(FWindow.findChild<QListWidget*>("errorList")->count(), 1);
}

TEST_F(BoardInstrumentTest, PauseFreezesTheViewWhileTheBoardGoesOn) {
  Feed(Coefficient(3, 1000));
  QTest::mouseClick(Button("pause"), Qt::LeftButton);
  EXPECT_EQ(Button("pause")->text(), "Resume");
  Feed(Coefficient(3, 2000) + kStray);
  EXPECT_EQ(Cell("coefficients", 3, 2), "1000");
  EXPECT_EQ(Label("errors"), "0");
  QTest::mouseClick(Button("pause"), Qt::LeftButton);
  EXPECT_EQ(Button("pause")->text(), "Pause");
  EXPECT_EQ(Cell("coefficients", 3, 2), "2000");
  EXPECT_EQ(Label("errors"), "1");
}

TEST_F(BoardInstrumentTest, TheStateIsCopiedAndSavedAsDecodeJsonPrintsIt) {
  LinkOnPty Link;
  ASSERT_TRUE(Link.Connected());
  SendStartUp(Link.Processor());
  const std::string Capture = Link.Take() + kStray;
  Feed(Capture);
  QTemporaryDir Folder;
  ASSERT_TRUE(Folder.isValid());
  const QString CapturePath = Folder.filePath("capture.bin");
  QFile File(CapturePath);
  ASSERT_TRUE(File.open(QIODevice::WriteOnly));
  File.write(Capture.data(), static_cast<qint64>(Capture.size()));
  File.close();
  const BoardRun Decoded = RunBoard({"--decode", CapturePath, "--json"});
  ASSERT_EQ(Decoded.Exit, 1) << "a capture with an error: " << Decoded.Err.toStdString();
  ASSERT_TRUE(Decoded.Out.startsWith("{")) << Decoded.Out.toStdString();
  // The console ends the line as the system does (CR LF on Windows); the copy
  // and the file hold the JSON with a newline.
  const QByteArray Json = QByteArray(Decoded.Out).replace("\r\n", "\n");

  QTest::mouseClick(FWindow.findChild<QPushButton*>("copyJson"), Qt::LeftButton);
  EXPECT_EQ(QGuiApplication::clipboard()->text().toUtf8(), Json);
  const QString Saved = Folder.filePath("state.json");
  QString Error;
  ASSERT_TRUE(FWindow.SaveStateJson(Saved, Error)) << Error.toStdString();
  QFile Written(Saved);
  ASSERT_TRUE(Written.open(QIODevice::ReadOnly));
  EXPECT_EQ(Written.readAll(), Json);
  EXPECT_FALSE(FWindow.SaveStateJson(Folder.filePath("no/such/folder/state.json"), Error));
  EXPECT_TRUE(Error.contains("state.json")) << Error.toStdString();
}

TEST_F(BoardInstrumentTest, TheRatesCoverTheLastSecondAndTheLinesShareOf11520BytesASecond) {
  std::int64_t Now = 10000;
  FWindow.SetClock([&Now] { return Now; });
  const QLocale Locale = QLocale::system();
  const auto Shown = [&](int Frames, int Bytes, double Percent) {
    // The line's rate is written as the locale writes numbers ("11.520" in German) like its neighbours.
    return QString("%1 frames/s, %2 bytes/s, %3 % of %4 bytes/s")
        .arg(Locale.toString(Frames), Locale.toString(Bytes), Locale.toString(Percent, 'f', 1), Locale.toString(11520));
  };
  // 60 coefficient writes of 24 bytes, then the next sample 250 ms later.
  const auto FeedSixtyWrites = [&] {
    std::string Bytes;
    for (int Write = 0; Write < 60; ++Write) Bytes += Coefficient(Write % 12, Write);
    Feed(Bytes);
    Now += 250;
    FWindow.SampleRate();
  };
  FWindow.SampleRate();
  // Half the line's rate for a second: 240 coefficient writes.
  for (int Step = 1; Step <= 4; ++Step) FeedSixtyWrites();
  EXPECT_EQ(Label("rates"), Shown(480, 5760, 50.0));
  // Quiet for a second: back to nothing.
  for (int Step = 1; Step <= 4; ++Step) {
    Now += 250;
    FWindow.SampleRate();
  }
  EXPECT_EQ(Label("rates"), Shown(0, 0, 0.0));
  // Once the window shows the quiet second nothing is sampled; the next
  // bytes count against the quiet second before them, not against the
  // moment they came: 60 writes over 1.25 s.
  Now += 5000;
  FeedSixtyWrites();
  EXPECT_EQ(Label("rates"), Shown(96, 1152, 10.0));
}

TEST_F(BoardInstrumentTest, TheRowThatChangedLastIsMarked) {
  Feed(Coefficient(0, 100));
  EXPECT_TRUE(Bold("coefficients", 0));
  Feed(Coefficient(3, 300));
  EXPECT_TRUE(Bold("coefficients", 3));
  EXPECT_FALSE(Bold("coefficients", 0));
  EXPECT_EQ(Table("coefficients")->item(3, 2)->toolTip(), "changed last");
  Feed(Coefficient(0, 101));
  EXPECT_TRUE(Bold("coefficients", 0));
  EXPECT_FALSE(Bold("coefficients", 3));
  EXPECT_EQ(Table("coefficients")->item(3, 2)->toolTip(), "");
  // The same value again changes nothing.
  Feed(Coefficient(3, 300));
  EXPECT_TRUE(Bold("coefficients", 0));
  for (int Row = 1; Row < 12; ++Row) EXPECT_FALSE(Bold("coefficients", Row)) << Row;
}

// Run by ctest on screens of 640x480, 1280x720, 1366x768 and 1920x1080 at scale 1.5
// (VELQUOR_EXPECT_SCREEN names the free area in Qt's pixels, so that a run
// on another screen fails instead of testing it).
TEST_F(BoardInstrumentTest, TheWindowOpensWithinTheFreeAreaAndShowsEverything) {
  const QScreen* Screen = QGuiApplication::primaryScreen();
  ASSERT_NE(Screen, nullptr);
  const QRect Free = Screen->availableGeometry();
  if (const char* Expected = std::getenv("VELQUOR_EXPECT_SCREEN")) {
    ASSERT_EQ(QString("%1x%2").arg(Free.width()).arg(Free.height()).toStdString(), Expected);
  }
  LinkOnPty Link;
  ASSERT_TRUE(Link.Connected());
  SendStartUp(Link.Processor());
  Feed(Link.Take());
  FWindow.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&FWindow));
  EXPECT_TRUE(Free.contains(FWindow.frameGeometry())) << "the window at " << FWindow.frameGeometry().x() << ","
                                                      << FWindow.frameGeometry().y() << " "
                                                      << FWindow.frameGeometry().width() << "x"
                                                      << FWindow.frameGeometry().height() << " in the free area "
                                                      << Free.x() << "," << Free.y() << " " << Free.width() << "x"
                                                      << Free.height();
  // Every button can be brought into view, however narrow the window.
  auto* ButtonRow = FWindow.findChild<QScrollArea*>("rowScroll");
  ASSERT_NE(ButtonRow, nullptr);
  for (QPushButton* Each : ButtonRow->widget()->findChildren<QPushButton*>()) {
    ButtonRow->ensureWidgetVisible(Each, 0, 0);
    const QRect Shown(Each->mapTo(ButtonRow->viewport(), QPoint(0, 0)), Each->size());
    EXPECT_TRUE(ButtonRow->viewport()->rect().contains(Shown))
        << Each->text().toStdString() << " cannot be seen: at " << Shown.x() << "," << Shown.y() << " "
        << Shown.width() << "x" << Shown.height() << " in " << ButtonRow->viewport()->width() << "x"
        << ButtonRow->viewport()->height();
  }
  // Every row of every table can be brought into view.
  auto* Scroll = FWindow.findChild<QScrollArea*>("content");
  ASSERT_NE(Scroll, nullptr);
  for (const char* Name : {"coefficients", "codec0", "codec1"}) {
    QTableWidget* Rows = Table(Name);
    const int Last = Rows->rowCount() - 1;
    // The table shows all its rows itself, without scrolling.
    EXPECT_EQ(Rows->verticalScrollBar()->maximum(), 0) << Name;
    const QRect LastRow = Rows->visualRect(Rows->model()->index(Last, 0));
    const QPoint Middle = Rows->viewport()->mapTo(Scroll->widget(), LastRow.center());
    Scroll->ensureVisible(Middle.x(), Middle.y());
    const QPoint InView = Rows->viewport()->mapTo(Scroll->viewport(), LastRow.center());
    EXPECT_TRUE(Scroll->viewport()->rect().contains(InView))
        << Name << "'s last row cannot be seen: at " << InView.x() << "," << InView.y() << " in "
        << Scroll->viewport()->width() << "x" << Scroll->viewport()->height();
  }
}

}  // namespace
