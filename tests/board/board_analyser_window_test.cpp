// The board's window as an analyser, on the offscreen platform with real
// widgets: the frame log and its filters, the bytes around a selected frame
// or error, the codec registers as bit fields, the waveform export, the
// layout (splitters whose sizes are kept, the error list's room, names for
// screen readers, Tab leaving a table), and --view of a large capture in
// bounded memory.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest/QTest>
#include <algorithm>
#include <fstream>
#ifdef __linux__
#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer's count of the bytes allocated and not freed (its allocator interface).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif
#endif
#include <string>

#include "board/board_window.h"
#include "board/capture_bytes.h"
#include "board/capture_view.h"
#include "board/codec_bits_view.h"
#include "board/frame_log_view.h"
#include "board/hex_view.h"
#include "tests/board/board_process.h"
#include "tests/board/link_on_pty.h"
#include "tests/support/decimal_separator.h"

using namespace velquor::test;
using namespace std::string_literals;

namespace {

// The window keeps its settings in a folder of the test's own.
class AnalyserTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    static QTemporaryDir Settings;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, Settings.path());
  }
  static std::string StartUp() {
    LinkOnPty Link;
    EXPECT_TRUE(Link.Connected());
    SendStartUp(Link.Processor());
    return Link.Take();
  }
  TFrameLogModel& LogModel(TBoardWindow& Window) { return Window.findChild<TFrameLogView*>()->Model(); }
  QString LogCell(TBoardWindow& Window, int Row, int Column) {
    TFrameLogModel& Model = LogModel(Window);
    return Model.data(Model.index(Row, Column), Qt::DisplayRole).toString();
  }
};

TEST_F(AnalyserTest, TheLogListsEveryFrameWithItsBytesAndFiltersThemByKind) {
  TBoardModel Model;
  TBoardWindow Window(Model, "/dev/pts/77");
  Window.Receive(StartUp() + "\x41"s);
  Window.Refresh();
  TFrameLogModel& Log = LogModel(Window);
  ASSERT_EQ(Log.rowCount(), 29);
  EXPECT_TRUE(LogCell(Window, 0, TFrameLogModel::BytesColumn).startsWith("1B 88 88 88 88 89")) << LogCell(Window, 0, 2).toStdString();
  EXPECT_TRUE(LogCell(Window, 0, TFrameLogModel::TextColumn).startsWith("codec frame of 583 line states: codec 0 R15=0x000"));
  EXPECT_EQ(LogCell(Window, 0, TFrameLogModel::OffsetColumn), "0");
  // Both codec frames came in one read: the second follows the first's 585 bytes at the line's rate.
  const TLogEntry* First = Log.EntryAt(0);
  const TLogEntry* Second = Log.EntryAt(1);
  EXPECT_NEAR(Second->TimeNs - First->TimeNs, 585 * 1e9 / 11520, 1);
  EXPECT_TRUE(LogCell(Window, 1, TFrameLogModel::TimeColumn).contains(ExpectedDecimalSeparator()));
  // The mute frame: its eight bytes whole.
  EXPECT_EQ(LogCell(Window, 27, TFrameLogModel::BytesColumn), "1B 00 F1 02 00 01 1B 01");
  // Only the errors, then only the selectors (their value frames with them).
  for (QCheckBox* Box : Window.findChildren<QCheckBox*>())
    if (Box->objectName().startsWith("show_")) Box->setChecked(Box->objectName() == "show_errors");
  ASSERT_EQ(Log.rowCount(), 1);
  EXPECT_TRUE(LogCell(Window, 0, TFrameLogModel::TextColumn).startsWith("error: byte 0x41 between frames"));
  Window.findChild<QCheckBox*>("show_errors")->setChecked(false);
  Window.findChild<QCheckBox*>("show_selectors")->setChecked(true);
  ASSERT_EQ(Log.rowCount(), 10);
  EXPECT_TRUE(LogCell(Window, 0, TFrameLogModel::TextColumn).startsWith("coefficient value"));
  EXPECT_TRUE(LogCell(Window, 1, TFrameLogModel::TextColumn).startsWith("coefficient 4 (monitor source 1"));
  // New frames pass the same filters.
  Window.Receive("\x1B\x00\xF1\x02\x00\x00\x1B\x01"s);
  Window.Refresh();
  EXPECT_EQ(Log.rowCount(), 10);
}

TEST_F(AnalyserTest, SelectingAnErrorOrAFrameShowsTheBytesAroundItMarked) {
  TBoardModel Model;
  TBoardWindow Window(Model, "/dev/pts/77");
  const std::string Capture = StartUp();
  Window.Receive(Capture + "\x41"s);
  Window.Refresh();
  Window.show();
  auto* Errors = Window.findChild<QListWidget*>("errorList");
  ASSERT_EQ(Errors->count(), 1);
  Errors->setCurrentRow(0);
  auto* Hex = Window.findChild<THexView*>();
  EXPECT_EQ(Hex->Caption().toStdString(), "Marked: the byte at offset " + QLocale::system().toString(static_cast<qulonglong>(Capture.size())).toStdString());
  EXPECT_EQ(Hex->MarkedText(), "41");
  // The same from its kind's row, which names the latest of its kind.
  Window.ShowBytes(0, 4);
  ASSERT_EQ(Hex->MarkedText(), "1B 88 88 88");
  Window.findChild<QTableWidget*>("errorKinds")->setCurrentCell(0, 0);
  EXPECT_EQ(Hex->MarkedText(), "41");
  // A frame from the log: the mute frame's eight bytes, marked on one line or two.
  auto* Table = Window.findChild<QTableView*>("frameLog");
  Table->setCurrentIndex(Table->model()->index(27, 0));
  EXPECT_TRUE(Hex->Caption().contains("the frame's 8 bytes")) << Hex->Caption().toStdString();
  EXPECT_EQ(Hex->MarkedText(), "1B 00 F1 02 00 01 1B 01");
  EXPECT_TRUE(Hex->DumpText().startsWith(QString("%1").arg(Capture.size() - 8 - 8 * 16 - (Capture.size() - 8) % 16, 8, 16, QLatin1Char('0')).toUpper()))
      << Hex->DumpText().left(20).toStdString();
}

TEST_F(AnalyserTest, TheCodecBitsNameEachFieldAndMarkTheBitsThatChangedLast) {
  TBoardModel Model;
  TBoardWindow Window(Model, "/dev/pts/77");
  Window.Receive(StartUp());
  Window.Refresh();
  auto* Bits = Window.findChild<TCodecBitsView*>("codec0Bits");
  ASSERT_NE(Bits, nullptr);
  ASSERT_EQ(Bits->topLevelItemCount(), 11);
  QTreeWidgetItem* Format = Bits->topLevelItem(8);
  EXPECT_EQ(Format->text(TCodecBitsView::NameColumn), "R7 digital audio interface format");
  EXPECT_EQ(Format->text(TCodecBitsView::BitsColumn), "0 0100 0110");
  const auto Field = [&](const QString& Name) -> QTreeWidgetItem* {
    for (int i = 0; i < Format->childCount(); ++i)
      if (Format->child(i)->text(TCodecBitsView::NameColumn) == Name) return Format->child(i);
    return nullptr;
  };
  ASSERT_NE(Field("master mode"), nullptr);
  EXPECT_EQ(Field("master mode")->text(TCodecBitsView::MeaningColumn), "master (drives its clocks)");
  EXPECT_EQ(Field("format")->text(TCodecBitsView::MeaningColumn), "I2S");
  EXPECT_EQ(Format->text(TCodecBitsView::ChangedColumn), "");
  // Codec 0 made slave: R7 = 0x006 (word 0x0E06), one codec frame of 53 line states.
  std::string Frame = "\x1B"s;
  const int Word = 0x0E06;
  int Data = 0;
  Frame += "\x88\x88"s;
  for (int Bit = 15; Bit >= 0; --Bit) {
    Frame += static_cast<char>(0x88 | Data << 1);
    Data = Word >> Bit & 1;
    Frame += static_cast<char>(0x88 | Data << 1);
    Frame += static_cast<char>(0x89 | Data << 1);
  }
  Frame += static_cast<char>(0x89 | Data << 1);
  Frame += static_cast<char>(0x8D | Data << 1);
  Frame += static_cast<char>(0x8D | Data << 1);
  Frame += '\x04';
  Window.Receive(Frame);
  Window.Refresh();
  EXPECT_EQ(Format->text(TCodecBitsView::BitsColumn), "0 0000 0110");
  EXPECT_EQ(Format->text(TCodecBitsView::ChangedColumn), "bit 6 changed");
  EXPECT_EQ(Field("master mode")->text(TCodecBitsView::ChangedColumn), "changed");
  EXPECT_TRUE(Field("master mode")->font(0).bold());
  EXPECT_EQ(Field("format")->text(TCodecBitsView::ChangedColumn), "");
  EXPECT_EQ(Bits->ChangedBits(7), 0x040);
  // Both writes decoded before the window looks (a capture's view): the change is marked all the same.
  TBoardModel Again;
  TBoardWindow Later(Again, "capture.bin");
  Later.Receive(StartUp() + Frame);
  Later.Refresh();
  EXPECT_EQ(Later.findChild<TCodecBitsView*>("codec0Bits")->topLevelItem(8)->text(TCodecBitsView::ChangedColumn), "bit 6 changed");
}

TEST_F(AnalyserTest, TheLogsSizeAndTheSplittersSizesAreKeptForTheNextRun) {
  TBoardModel Model;
  QList<int> Left;
  {
    TBoardWindow Window(Model, "/dev/pts/77");
    Window.SetLogCapacity(500);
    Window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window));
    auto* Rows = Window.findChild<QSplitter*>("rowsSplitter");
    ASSERT_NE(Rows, nullptr);
    QList<int> Sizes = Rows->sizes();
    Sizes[0] += 40;
    Sizes[1] -= 40;
    Rows->setSizes(Sizes);
    Left = Rows->sizes();
    Window.close();
  }
  TBoardWindow Again(Model, "/dev/pts/77");
  EXPECT_EQ(Again.Log().Capacity(), 500u);
  Again.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Again));
  EXPECT_EQ(Again.findChild<QSplitter*>("rowsSplitter")->sizes(), Left);
}

TEST_F(AnalyserTest, TheWindowExportsTheBytesItHoldsAsAValueChangeDump) {
  TBoardModel Model;
  TBoardWindow Window(Model, "/dev/pts/77");
  Window.Receive(StartUp());
  QTemporaryDir Folder;
  QString Error;
  ASSERT_TRUE(Window.ExportVcd(Folder.filePath("board.vcd"), Error)) << Error.toStdString();
  QFile File(Folder.filePath("board.vcd"));
  ASSERT_TRUE(File.open(QIODevice::ReadOnly));
  const QByteArray Text = File.readAll();
  EXPECT_TRUE(Text.startsWith("$version velquor_board "));
  for (const char* Signal : {" TXD $end", " SCLK $end", " SDIN $end", " CS0 $end", " CS1 $end", " codec0_word $end"})
    EXPECT_TRUE(Text.contains(Signal)) << Signal;
  EXPECT_FALSE(Window.ExportVcd(Folder.filePath("none/board.vcd"), Error));
  EXPECT_TRUE(Error.startsWith("Cannot write the waveform")) << Error.toStdString();
}

// Run by ctest on screens of 1280x720 and 1920x1080 (VELQUOR_EXPECT_SCREEN).
TEST_F(AnalyserTest, TheLayoutGivesTheErrorsRoomNamesEveryListAndLetsTabLeaveATable) {
  const QRect Free = QGuiApplication::primaryScreen()->availableGeometry();
  if (const char* Expected = std::getenv("VELQUOR_EXPECT_SCREEN")) {
    ASSERT_EQ(QString("%1x%2").arg(Free.width()).arg(Free.height()).toStdString(), Expected);
  }
  TBoardModel Model;
  TBoardWindow Window(Model, "/dev/pts/77");
  Window.Receive(StartUp() + "\x41\x1B\x41"s);
  Window.Refresh();
  Window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window));
  EXPECT_TRUE(Free.contains(Window.frameGeometry()));
  auto* Errors = Window.findChild<QListWidget*>("errorList");
  EXPECT_GE(Errors->viewport()->height(), 8 * Errors->fontMetrics().height()) << Errors->viewport()->height();
  // The error count in red once there is an error.
  auto* Count = Window.findChild<QLabel*>("errors");
  EXPECT_EQ(Count->text(), "2");
  EXPECT_TRUE(Count->styleSheet().contains("color")) << Count->styleSheet().toStdString();
  for (QAbstractItemView* View : Window.findChildren<QAbstractItemView*>()) {
    if (qobject_cast<QAbstractItemView*>(View->parentWidget())) continue;  // a view's own parts
    if (View->objectName().isEmpty()) continue;                            // a combo box's or a header's list
    EXPECT_FALSE(View->accessibleName().isEmpty()) << View->objectName().toStdString();
    EXPECT_FALSE(View->tabKeyNavigation()) << View->objectName().toStdString();
  }
  // Tab leaves the coefficients table for the next control.
  auto* Coefficients = Window.findChild<QAbstractItemView*>("coefficients");
  Coefficients->setFocus();
  QTest::keyClick(Coefficients, Qt::Key_Tab);
  EXPECT_FALSE(Coefficients->hasFocus());
  // The line's rate, as the user's locale writes numbers.
  Window.SampleRate();
  EXPECT_TRUE(Window.findChild<QLabel*>("rates")->text().endsWith(QLocale::system().toString(11520) + " bytes/s"))
      << Window.findChild<QLabel*>("rates")->text().toStdString();
}

#ifdef __linux__
// The bytes the program holds allocated now (not what the allocator keeps
// for reuse, nor AddressSanitizer's quarantine of freed memory).
long long LiveHeapBytes() {
#if defined(__SANITIZE_ADDRESS__)
  return static_cast<long long>(__sanitizer_get_current_allocated_bytes());
#else
  const struct mallinfo2 Info = mallinfo2();
  return static_cast<long long>(Info.uordblks + Info.hblkhd);
#endif
}

TEST_F(AnalyserTest, AViewOfALargeCaptureStaysInBoundedMemory) {
  QTemporaryDir Folder;
  const QString Path = Folder.filePath("large.bin");
  // 16 MB: the start-up, then coefficient writes, with a stray byte now and then.
  constexpr std::size_t Size = std::size_t{16} << 20;
  {
    std::ofstream Out(Path.toStdString(), std::ios::binary);
    const std::string Start = StartUp();
    Out << Start;
    std::string Round;
    for (int Index = 0; Index < 12; ++Index) {
      Round += "\x1B\x00\xF1\x00\x20\x00\x2A\x6B\x01\x01\x1B\x01\x1B\x00\xF1\x00\x20\x20"s;
      Round += static_cast<char>(Index);
      Round += "\x01\x00\x00\x1B\x01"s;
    }
    Round += '\x41';
    for (std::size_t Written = Start.size(); Written < Size; Written += Round.size()) Out << Round;
  }
  const long long Before = LiveHeapBytes();
  TCaptureBytes Capture;
  QString Error;
  ASSERT_TRUE(Capture.Open(Path, Error)) << Error.toStdString();
  TBoardModel Model;
  TBoardWindow Window(Model, Path, &Capture);
  TCaptureFeeder Feeder(Capture, Model, Window);
  Window.show();
  Feeder.Start();
  long long Peak = 0;
  for (int Wait = 0; Wait < 1200 && !Feeder.Done(); ++Wait) {
    QTest::qWait(20);
    Peak = std::max(Peak, LiveHeapBytes() - Before);
  }
  ASSERT_TRUE(Feeder.Done());
  // The capture is not held: the most held at any time is far less than its 16 MB.
  EXPECT_LT(Peak, 8ll << 20) << Peak << " bytes";
  EXPECT_EQ(Window.Log().Entries().size(), Window.Log().Capacity());
  EXPECT_TRUE(Window.findChild<QLabel*>("decoded")->text().startsWith("all ")) << Window.findChild<QLabel*>("decoded")->text().toStdString();
  EXPECT_GT(Model.State().ErrorCount, 1000u);
  // The bytes of the last frame come from the file.
  TFrameLogModel& Log = LogModel(Window);
  EXPECT_FALSE(LogCell(Window, Log.rowCount() - 1, TFrameLogModel::BytesColumn).isEmpty() &&
               Window.Log().Entries().back().Length > 0);
}

#endif  // __linux__: the allocator's counts

TEST_F(AnalyserTest, ViewTakesQtsOptionsAndRefusesACaptureItCannotRead) {
  const BoardRun Missing = RunBoard({"--view", "/nonexistent/capture.bin", "-style", "fusion", "-platform", "offscreen"});
  EXPECT_EQ(Missing.Exit, 2) << Missing.Failure;
  EXPECT_TRUE(Missing.Err.contains("cannot read /nonexistent/capture.bin")) << Missing.Err.toStdString();
  EXPECT_EQ(RunBoard({"--view", "x.bin", "--json"}).Exit, 2);
}

}  // namespace
