/*
 * Shows a board model's state in a window and keeps it up to date while bytes arrive. Receive
 * stores the bytes in the history of a live session, feeds them to the model, counts them for the
 * line rate and schedules a refresh; Refresh then copies the model's state into the labels,
 * tables, error list, log and bit views. Without a history the window reads the caller's capture
 * instead, through the same stream interface. Pausing stops the drawing but not the receiving, so
 * the model, log and counts go on. The rate has its own timer, which stops itself on a quiet line
 * and is started again by the next bytes.
 */
#include "board/board_window.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTime>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QMessageBox>
#include <QCloseEvent>
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <set>

#include "board/board_report.h"
#include "board/board_roles.h"
#include "board/board_scene.h"
#include "board/board_settings.h"
#include "board/board_state_json.h"
#include "board/cached_text_delegate.h"
#include "board/codec_bits_view.h"
#include "board/frame_log_view.h"
#include "board/hex_view.h"
#include "board/row_scroll.h"
#include "board/table_rows.h"
#include "board/value_label.h"
#include "board/vcd_file.h"
#include "platform/checked_file.h"
#include "platform/device_name.h"
#include "velquor_version.h"

namespace {

const QString WindowTitle = "Velquor Virtual Board";
// Pixels added to the font's height for a table row, and once more as slack in a table's minimum
// height.
constexpr int RowPadding = 6;
const QString NotWritten = QString::fromUtf8("\u2014");
// The registers the mixer sets, in the order it writes them.
const int KnownRegisters[] = {15, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9};

// A string_view need not end in a zero byte, so the length is passed along. The result holds its
// own characters, which lets callers pass the temporary strings that the report functions return.
QString Text(std::string_view Value) { return QString::fromUtf8(Value.data(), static_cast<qsizetype>(Value.size())); }

// A gain in dB as the user's locale writes it: the same digits and sign as
// the trace, with the locale's decimal separator.
std::string LocaleDb(double Db) {
  const QString Point = QString::fromStdString(board_roles::PointDb(Db));
  // Replaces in a copy, as replace changes the string it is called on. The decimal point is the
  // one '.' in such a text: "+0.05" becomes "+0,05" where the locale writes a comma. The result is
  // UTF-8, which Text reads back.
  return QString(Point).replace(QLatin1Char('.'), QLocale::system().decimalPoint()).toStdString();
}

QString EarlierErrorsText(std::uint64_t Count) {
  return Count == 1 ? QString("1 earlier error not shown") : QString("%1 earlier errors not shown").arg(Count);
}

// A read-only table tall enough to show VisibleRows rows without scrolling.
QTableWidget* NewTable(const QStringList& Headings, const QString& Name, int VisibleRows, QWidget* Parent) {
  // Starts with no rows; the refresh methods set the number of rows when they fill the table.
  auto* Table = new QTableWidget(0, static_cast<int>(Headings.size()), Parent);
  Table->setObjectName(Name);
  Table->setHorizontalHeaderLabels(Headings);
  Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Tab moves on to the next control; the arrows walk the cells.
  Table->setTabKeyNavigation(false);
  Table->setWordWrap(false);
  Table->setItemDelegate(new TCachedTextDelegate(Table));
  Table->verticalHeader()->setVisible(false);
  // The same height serves as the rows' default and in the minimum height below, so that
  // VisibleRows rows really fit whatever the font.
  const int RowHeight = Table->fontMetrics().height() + RowPadding;
  Table->verticalHeader()->setDefaultSectionSize(RowHeight);
  TTableRefresh::KeepColumnWidths(Table);
  // Room for a horizontal scroll bar too, which a narrow window shows.
  Table->setMinimumHeight(Table->horizontalHeader()->sizeHint().height() + VisibleRows * RowHeight +
                          2 * Table->frameWidth() + RowPadding + Table->horizontalScrollBar()->sizeHint().height());
  return Table;
}

// Milliseconds since the first call in this process, from a timer that a change of the system's
// time does not disturb. The values mean something only as differences from one another, which is
// how the history's times and the rates use them.
std::int64_t SteadyMs() {
  static const QElapsedTimer Started = [] {
    QElapsedTimer Timer;
    Timer.start();
    return Timer;
  }();
  return Started.elapsed();
}

// Screen readers take the window for an application's window (a frame, whose
// title they announce), not for a pane inside one, as a plain QWidget reads.
QAccessibleInterface* BoardWindowFactory(const QString& ClassName, QObject* Object) {
  // Qt offers the factory objects of other classes too; the null result lets it go on to the next
  // factory for those.
  if (ClassName != QLatin1String(TBoardWindow::staticMetaObject.className())) return nullptr;
  auto* Window = qobject_cast<TBoardWindow*>(Object);
  return Window ? new QAccessibleWidget(Window, QAccessible::Window) : nullptr;
}

// The wall clock, for people to read in the error tables; intervals are measured with SteadyMs
// instead.
QString TimeNow() { return QTime::currentTime().toString("HH:mm:ss.zzz"); }

// The rows a table shows: the usual ones always, and any other key written.
template <typename TValue>
std::vector<int> RowKeys(std::vector<int> Usual, const std::map<int, TValue>& Written) {
  // The usual keys keep their order and their rows; others follow in ascending order, as the map
  // yields them. With the usual registers 15, 0 to 9, a written register 12 becomes the twelfth
  // row; if 11 is written later, it takes that row and 12 moves down one.
  std::set<int> Seen(Usual.begin(), Usual.end());
  for (const auto& Entry : Written)
    if (Seen.insert(Entry.first).second) Usual.push_back(Entry.first);
  return Usual;
}

// Adding Content to the layout makes the group its parent, whatever parent it was created with.
QWidget* Grouped(const QString& Title, QWidget* Content, QWidget* Parent) {
  auto* Group = new QGroupBox(Title, Parent);
  auto* Layout = new QVBoxLayout(Group);
  Layout->addWidget(Content);
  return Group;
}

}  // namespace

// A live window: the null Capture makes the other constructor create a history for the bytes
// received.
TBoardWindow::TBoardWindow(TBoardModel& Model, const QString& DevicePath, QWidget* Parent)
    : TBoardWindow(Model, DevicePath, nullptr, Parent) {}

// FStream is set from FHistory, and FLog from FStream, so the class must declare them in that
// order: members are initialised in declaration order, not in the order written here. A null
// Capture means a live session; from then on, whether FHistory exists is what tells the two kinds
// of window apart.
TBoardWindow::TBoardWindow(TBoardModel& Model, const QString& DevicePath, const TStreamBytes* Capture, QWidget* Parent)
    : QWidget(Parent), FModel(Model), FClock(&SteadyMs),
      FHistory(Capture ? nullptr : std::make_unique<TStreamHistory>()), FStream(Capture ? *Capture : *FHistory),
      FLog(Model, FStream, board_settings::FrameLogCapacity(TFrameLog::DefaultCapacity)),
      FRateTimer(new QTimer(this)), FRefreshTimer(new QTimer(this)) {
  // A static's initialiser runs once per process, so opening several windows still installs one
  // factory.
  static const bool AccessibleAsWindow = [] {
    QAccessible::installFactory(&BoardWindowFactory);
    return true;
  }();
  (void)AccessibleAsWindow;
  // The zero point of the times that Receive gives the history.
  FStartMs = FClock();
  // The log hears of the model's events through FObservers, so it must be in there before any byte
  // is fed.
  FObservers.Add(&FLog);
  Model.SetObserver(&FObservers);
  // The model keeps as many recent errors as the list can show; RefreshErrors counts those that
  // dropped out in between without their texts.
  Model.KeepRecentErrors(ShownErrors);
  Build(DevicePath);
}

TBoardWindow::~TBoardWindow() {
  // The model may outlive the window; it tells no one once the window is gone.
  FModel.SetObserver(nullptr);
}

// Runs once, from the constructor. The order matters at the end: splitters are restored after
// their children are in, the window is centred after it has its size, and the first Refresh comes
// when every widget it writes to exists.
void TBoardWindow::Build(const QString& DevicePath) {
  setWindowTitle(DevicePath.isEmpty() ? WindowTitle : WindowTitle + " - " + DevicePath);
  // Single shot: ScheduleRefresh starts it when bytes come, and it stays idle on a quiet line.
  FRefreshTimer->setSingleShot(true);
  FRefreshTimer->setInterval(RefreshDelayMs);
  connect(FRefreshTimer, &QTimer::timeout, this, &TBoardWindow::Refresh);

  auto* Summary = new QWidget(this);
  auto* Form = new QFormLayout(Summary);
  // Kept so that rows which depend on the session can be added later, by ShowHeldOpen,
  // ShowBoardLine and ShowDecoded.
  FForm = Form;
  auto* Device = AddSummaryRow(Form, FHistory ? "Device for the mixer" : "Capture", "device");
  Device->Show(DevicePath);
  Device->setTextInteractionFlags(Qt::TextSelectableByMouse);
  FAddress = AddSummaryRow(Form, "Device address", "address");
  FMute = AddSummaryRow(Form, "Mute", "mute");
  FMonitorRoute = AddSummaryRow(Form, "Monitor route", "monitorRoute");
  FProgram = AddSummaryRow(Form, "Program", "program");
  FFrames = AddSummaryRow(Form, "Frames", "frames");
  FErrors = AddSummaryRow(Form, "Errors", "errors");
  // Filled by SampleRate on its own timer, not by Refresh.
  FRates = AddSummaryRow(Form, "Line", "rates");
  FWarnings = AddSummaryRow(Form, "Warnings", "warnings");

  FCoefficients = NewTable({"Index", "Role", "Value", "Hex", "Gain"}, "coefficients", board_roles::CoefficientCount, this);
  FCoefficients->setAccessibleName("Coefficients");
  FErrorList = new QListWidget(this);
  FErrorList->setObjectName("errorList");
  FErrorList->setAccessibleName("Latest errors");
  // Every row is one line of text: its height is measured once, not per row,
  // and a long one is cut at the edge rather than measured again to elide it.
  FErrorList->setUniformItemSizes(true);
  FErrorList->setTextElideMode(Qt::ElideNone);
  // Room for eight errors at least, whatever the screen (more as it grows).
  FErrorList->setMinimumHeight(8 * (FErrorList->fontMetrics().height() + 2) + 2 * FErrorList->frameWidth());
  // Item is null when the list is cleared, and the "earlier errors" row carries no offset; both
  // leave the hex view as it is. An error has a position but no extent, hence length 0.
  connect(FErrorList, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* Item) {
    if (Item && Item->data(Qt::UserRole).isValid()) ShowBytes(Item->data(Qt::UserRole).toULongLong(), 0);
  });

  FErrorKindTable = NewTable({"Count", "Latest at", "Time", "Error"}, "errorKinds", 3, this);
  FErrorKindTable->setAccessibleName("Errors by kind");
  // Row is -1 when no cell is current. Row numbers index Kinds directly because RefreshErrorKinds
  // writes the table in that order. A kind whose text is not known has no offset to show, so it is
  // passed over.
  connect(FErrorKindTable, &QTableWidget::currentCellChanged, this, [this](int Row) {
    const std::vector<TErrorKind>& Kinds = FErrorKinds.Kinds();
    if (Row >= 0 && Row < static_cast<int>(Kinds.size()) && Kinds[static_cast<std::size_t>(Row)].TextKnown)
      ShowBytes(Kinds[static_cast<std::size_t>(Row)].LatestOffset, 0);
  });
  auto* Errors = new QWidget(this);
  auto* ErrorLayout = new QVBoxLayout(Errors);
  ErrorLayout->setContentsMargins(0, 0, 0, 0);
  ErrorLayout->addWidget(FErrorKindTable);
  ErrorLayout->addWidget(FErrorList, 1);

  FLogView = new TFrameLogView(FLog, FStream, this);
  connect(FLogView, &TFrameLogView::EntrySelected, this, [this](quint64 Offset, quint64 Length) { ShowBytes(Offset, Length); });
  FHexView = new THexView(this);
  FSideTabs = new QTabWidget(this);
  FSideTabs->setObjectName("sideTabs");
  FSideTabs->addTab(FHexView, "Bytes");
  for (int Codec = 0; Codec < TCodecSampler::CodecCount; ++Codec) {
    FCodecBits[Codec] = new TCodecBitsView(QString("codec%1Bits").arg(Codec), this);
    FCodecBits[Codec]->setAccessibleName(QString("Codec %1 register bits").arg(Codec));
    FSideTabs->addTab(FCodecBits[Codec], QString("Codec %1 bits").arg(Codec));
  }

  // Everything below the buttons scrolls, so that it all can be seen on a
  // small screen; its parts share the room in splitters the user can move.
  auto* Content = new QWidget;
  // Content is no splitter, so the outer one is placed by the layout further down. The three made
  // with Rows as parent add themselves to it in order of creation: Top is 0, Analyser 1 and Tables
  // 2, the indexes used for the stretch factors of Rows.
  auto* Rows = NewSplitter(Qt::Vertical, "rows", Content);
  auto* Top = NewSplitter(Qt::Horizontal, "top", Rows);
  Top->addWidget(Grouped("Board", Summary, Top));
  Top->addWidget(Grouped("Stream errors", Errors, Top));
  Top->setStretchFactor(1, 1);
  auto* Analyser = NewSplitter(Qt::Horizontal, "analyser", Rows);
  Analyser->addWidget(Grouped("Frame log", FLogView, Analyser));
  Analyser->addWidget(FSideTabs);
  Analyser->setStretchFactor(0, 1);
  Analyser->setStretchFactor(1, 1);
  auto* Tables = NewSplitter(Qt::Horizontal, "tables", Rows);
  Tables->addWidget(Grouped("Coefficients", FCoefficients, Tables));
  for (int Codec = 0; Codec < TCodecSampler::CodecCount; ++Codec) {
    FCodecs[Codec] = NewTable({"Register", "Role", "Value"}, QString("codec%1").arg(Codec),
                              static_cast<int>(std::size(KnownRegisters)), Tables);
    FCodecs[Codec]->setAccessibleName(QString("Codec %1 registers").arg(Codec));
    Tables->addWidget(Grouped(QString("Codec %1 registers").arg(Codec), FCodecs[Codec], Tables));
  }
  Tables->setStretchFactor(0, 4);
  // Indexes 1 and 2 are the groups of the two codecs; a change of CodecCount has to be followed
  // here, and in the order the groups are added.
  Tables->setStretchFactor(1, 3);
  Tables->setStretchFactor(2, 3);
  Rows->setStretchFactor(0, 2);
  Rows->setStretchFactor(1, 3);
  Rows->setStretchFactor(2, 2);
  // Comes after all panes are added, since a saved state holds a size for each of them. The key is
  // the object name, for example "rowsSplitter"; with nothing saved, the stretch factors above
  // decide.
  for (QSplitter* Splitter : FSplitters) {
    const QByteArray State = board_settings::SplitterState(Splitter->objectName());
    if (!State.isEmpty()) Splitter->restoreState(State);
  }
  FProblem = new QLabel(this);
  FProblem->setObjectName("problem");
  FProblem->setWordWrap(true);
  FProblem->setStyleSheet("QLabel { color: #b00020; font-weight: bold; }");
  FProblem->hide();
  auto* ContentLayout = new QVBoxLayout(Content);
  ContentLayout->setContentsMargins(0, 0, 0, 0);
  ContentLayout->addWidget(Rows);
  FScroll = new QScrollArea(this);
  FScroll->setObjectName("content");
  // The content follows the width and height of the view, but not below its own minimum size; from
  // there on it scrolls.
  FScroll->setWidgetResizable(true);
  FScroll->setFrameShape(QFrame::NoFrame);
  FScroll->setWidget(Content);

  auto* ButtonRow = new QWidget(this);
  auto* Buttons = new QHBoxLayout(ButtonRow);
  Buttons->setContentsMargins(0, 0, 0, 0);
  FPause = new QPushButton("Pause", this);
  FPause->setObjectName("pause");
  FPause->setCheckable(true);
  // Connected to toggled rather than clicked, so a change of the button made by code reaches
  // SetPaused as well.
  connect(FPause, &QPushButton::toggled, this, &TBoardWindow::SetPaused);
  auto* ClearButton = new QPushButton("Clear", this);
  ClearButton->setObjectName("clear");
  ClearButton->setToolTip("Start the frame and error counts afresh; the board's state stays");
  connect(ClearButton, &QPushButton::clicked, this, &TBoardWindow::Clear);
  auto* CopyButton = new QPushButton("Copy state as JSON", this);
  CopyButton->setObjectName("copyJson");
  connect(CopyButton, &QPushButton::clicked, this, &TBoardWindow::CopyStateJson);
  auto* SaveButton = new QPushButton("Save state as JSON...", this);
  SaveButton->setObjectName("saveJson");
  connect(SaveButton, &QPushButton::clicked, this, &TBoardWindow::SaveStateJsonAs);
  auto* VcdButton = new QPushButton("Export VCD...", this);
  VcdButton->setObjectName("exportVcd");
  VcdButton->setToolTip(FHistory ? "Write the latest bytes received as waveforms for GTKWave, PulseView or sigrok"
                                 : "Write the capture as waveforms for GTKWave, PulseView or sigrok");
  connect(VcdButton, &QPushButton::clicked, this, &TBoardWindow::ExportVcdAs);
  auto* Capacity = new QSpinBox(this);
  Capacity->setObjectName("logCapacity");
  Capacity->setAccessibleName("Frames the log keeps");
  // The range must be set before the value: a spin box starts with 0 to 99 and would cut a larger
  // capacity down to 99.
  Capacity->setRange(static_cast<int>(TFrameLog::MinCapacity), static_cast<int>(TFrameLog::MaxCapacity));
  Capacity->setSingleStep(1000);
  Capacity->setValue(static_cast<int>(FLog.Capacity()));
  Capacity->setGroupSeparatorShown(true);
  // Applied when the editing ends, so that the log is not resized, and the setting not written, at
  // every digit of a number being typed.
  connect(Capacity, &QSpinBox::editingFinished, this, [this, Capacity] { SetLogCapacity(static_cast<std::size_t>(Capacity->value())); });
  auto* CapacityLabel = new QLabel("Log keeps:", this);
  CapacityLabel->setBuddy(Capacity);
  for (QPushButton* Button : {FPause, ClearButton, CopyButton, SaveButton, VcdButton}) Buttons->addWidget(Button);
  Buttons->addStretch(1);
  Buttons->addWidget(CapacityLabel);
  Buttons->addWidget(Capacity);
  Buttons->addWidget(new QLabel("frames", this));

  auto* Layout = new QVBoxLayout(this);
  Layout->addWidget(FProblem);
  // The buttons stay in view while the content scrolls; on a narrow screen
  // they scroll sideways rather than widen the window past it.
  Layout->addWidget(new TRowScroll(ButtonRow, this));
  Layout->addWidget(FScroll, 1);

  FRateTimer->setInterval(RateSampleMs);
  connect(FRateTimer, &QTimer::timeout, this, &TBoardWindow::SampleRate);
  // Started even before any byte has come; the first sample that finds no traffic shows zero rates
  // and stops it again.
  FRateTimer->start();
  resize(OpeningSize());
  if (const QScreen* Screen = screen()) {
    // Centred in the free area; the frame is the window manager's.
    const QRect Free = Screen->availableGeometry();
    move(Free.center() - QPoint(width() / 2, height() / 2));
  }

  auto* SaveAction = new QAction("Save state as scene...", this);
  SaveAction->setObjectName("saveScene");
  SaveAction->setShortcut(QKeySequence::Save);
  connect(SaveAction, &QAction::triggered, this, &TBoardWindow::SaveSceneAs);
  // Adding the action to the window makes its shortcut work there, and the context menu policy
  // below offers it on a right click; it has no button.
  addAction(SaveAction);
  setContextMenuPolicy(Qt::ActionsContextMenu);
  Refresh();
}

// Registers the splitter in FSplitters, whose sizes Build restores and SaveSplitters keeps under
// the object name. Names must therefore differ from one another, and renaming one loses the size
// the user gave it.
QSplitter* TBoardWindow::NewSplitter(Qt::Orientation Orientation, const QString& Name, QWidget* Parent) {
  auto* Splitter = new QSplitter(Orientation, Parent);
  Splitter->setObjectName(Name + "Splitter");
  Splitter->setChildrenCollapsible(false);
  if (auto* Outer = qobject_cast<QSplitter*>(Parent)) Outer->addWidget(Splitter);
  FSplitters.push_back(Splitter);
  return Splitter;
}

void TBoardWindow::SaveSplitters() const {
  for (const QSplitter* Splitter : FSplitters) board_settings::SetSplitterState(Splitter->objectName(), Splitter->saveState());
}

// The splitters' sizes are stored here and not on each move, so a window destroyed without being
// closed leaves the earlier ones in place.
void TBoardWindow::closeEvent(QCloseEvent* Event) {
  SaveSplitters();
  QWidget::closeEvent(Event);
}

void TBoardWindow::Receive(std::string_view Bytes) {
  // Appended before the model is fed, so that when the log hears of a frame its bytes are already
  // in the stream. Milliseconds since the start times 1e6 gives nanoseconds: a read 2500 ms after
  // the start is stamped 2.5e9.
  if (FHistory) FHistory->Append(Bytes, static_cast<double>(FClock() - FStartMs) * 1e6);
  FModel.Feed(Bytes);
  CountBytes(Bytes.size());
  ScheduleRefresh();
}

// A Length of 0 marks a position alone, as for errors. The tab is brought to the front because a
// codec's bits may be covering the hex view.
void TBoardWindow::ShowBytes(std::uint64_t Offset, std::uint64_t Length) {
  FHexView->ShowAround(FStream, Offset, Length);
  FSideTabs->setCurrentWidget(FHexView);
}

void TBoardWindow::SetLogCapacity(std::size_t Capacity) {
  FLog.SetCapacity(Capacity);
  // Stores the capacity the log reports after the change, not the one asked for, so that the
  // setting agrees with what the log does.
  board_settings::SetFrameLogCapacity(FLog.Capacity());
  FLogView->Refresh();
}

bool TBoardWindow::ExportVcd(const QString& Path, QString& Error) const {
  // The text goes into the exported file and says how far its times can be relied on: a live
  // session has arrival times for its reads, a capture has none and is timed from the baud rate
  // alone.
  const std::string Comment =
      FHistory ? "the bytes the board holds from offset " + std::to_string(FStream.Begin()) + " to " +
                     std::to_string(FStream.End()) + ", timed as they came (each read's bytes at 115200 baud)"
               : "a capture of " + std::to_string(FStream.End()) + " bytes, timed at 115200 baud 8N1 (a capture holds no times)";
  // Override cursors stack up, so this needs its matching restore before either return below.
  QApplication::setOverrideCursor(Qt::WaitCursor);  // a large capture takes a while
  // The leading :: is needed: inside the class the plain name means this method, not the function
  // that writes the file.
  const bool Exported = ::ExportVcd(FStream, Path, Comment, Error);
  QApplication::restoreOverrideCursor();
  if (Exported) return true;
  Error[0] = Error[0].toUpper();
  return false;
}

void TBoardWindow::ExportVcdAs() {
  SaveAs("Export VCD", "board.vcd", "Value Change Dump (*.vcd);;All files (*)", &TBoardWindow::ExportVcd);
}

bool TBoardWindow::SaveScene(const QString& Path, QString& Error) const {
  const std::string Header = std::string("velquor_board ") + VELQUOR_VERSION + ": the board's state, saved " +
                             QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toStdString();
  const std::string Scene = board_scene::SceneOfState(FModel.State(), Header);
  return WriteFile(Path, QByteArray::fromStdString(Scene), "the scene", Error);
}

void TBoardWindow::SaveSceneAs() {
  SaveAs("Save state as scene", "board.vq", "Velquor scenes (*.vq);;All files (*)", &TBoardWindow::SaveScene);
}

// The common course of the saving commands: ask for a path, run the given member function, and
// show its message if it fails. Save must fill Error whenever it returns false. An empty path
// means the user cancelled, and then nothing is written.
void TBoardWindow::SaveAs(const QString& Caption, const QString& FileName, const QString& Filter,
                          bool (TBoardWindow::*Save)(const QString& Path, QString& Error) const) {
  const QString Path = QFileDialog::getSaveFileName(this, Caption, FileName, Filter);
  if (Path.isEmpty()) return;
  QString Error;
  if (!(this->*Save)(Path, Error)) QMessageBox::warning(this, WindowTitle, Error);
}

QSize TBoardWindow::OpeningSize() const {
  // Wide enough for the tables' texts side by side, tall enough for most rows.
  const QSize Wanted(PreferredWidth, PreferredHeight);
  const QScreen* Screen = screen();
  if (!Screen) return Wanted;
  // Room for a title bar and borders, which are not the window's own size.
  constexpr int FrameAllowanceWidth = 16;
  constexpr int FrameAllowanceHeight = 48;
  const QSize Free = Screen->availableGeometry().size() - QSize(FrameAllowanceWidth, FrameAllowanceHeight);
  // Takes the smaller of the two for width and height separately. A free area of 1280 by 720
  // leaves at most 1264 by 672 for the window.
  return Wanted.boundedTo(Free);
}

// An empty Held means that it cannot be determined. If that is so from the start no row appears at
// all; "cannot tell" replaces an earlier answer that no longer holds.
void TBoardWindow::ShowHeldOpen(std::optional<bool> Held) {
  if (!Held) {
    if (FHeldOpen) FHeldOpen->Show("cannot tell");
    return;
  }
  if (!FHeldOpen) FHeldOpen = AddSummaryRow(FForm, "Mixer", "heldOpen");
  FHeldOpen->Show(*Held ? "has the device open" : "has not opened the device");
}

void TBoardWindow::SetPaused(bool Paused) {
  FPaused = Paused;
  // setChecked emits toggled, which calls this method again with the same value; the comparison
  // ends it there, as the button agrees by then.
  if (FPause->isChecked() != Paused) FPause->setChecked(Paused);
  FPause->setText(Paused ? "Resume" : "Pause");
  // Refreshes that fell due during the pause were dropped, not put off, so what arrived meanwhile
  // has to be drawn now; on a quiet line nothing else would do it.
  if (!Paused) Refresh();
}

// Sets every count that depends on the model's back together with it. The kinds table is redrawn
// here because RefreshErrors returns early when there are no errors to list.
void TBoardWindow::Clear() {
  FModel.ClearCounts();
  FErrorKinds.Clear();
  RefreshErrorKinds();
  // The frame base is 0, as the model's frame counts have just restarted, while FBytes runs on.
  // With the old base the next sample would find fewer frames than before.
  ResumeRates(FClock(), 0, FBytes);
  ResetErrorList();
  const bool WasPaused = FPaused;
  // Lifts a pause for one Refresh so that the cleared counts show at once. The flag is set
  // directly, not through SetPaused, so the button keeps its state and text.
  FPaused = false;
  Refresh();
  FPaused = WasPaused;
}

// The three go together. Clearing the list deletes its items, the one FEarlierErrors points to
// among them. A count left at 5 would make RefreshErrors take the next fifth error for one already
// listed.
void TBoardWindow::ResetErrorList() {
  FErrorList->clear();
  FEarlierErrors = nullptr;
  FListedErrors = 0;
}

void TBoardWindow::CopyStateJson() const {
  // Taken from the model, not from the widgets, so it is current even while the display is paused.
  QGuiApplication::clipboard()->setText(QString::fromUtf8(BoardStateJsonText(FModel.State())));
}

bool TBoardWindow::WriteFile(const QString& Path, const QByteArray& Bytes, const QString& What, QString& Error) const {
  QString Reason;
  if (platform::WriteWholeFile(Path, Bytes, Reason)) return true;
  // One arg call with three texts fills the places in a single pass; chained calls would also
  // replace a "%1" that happens to stand in the path.
  Error = QString("Cannot write %1 %2: %3")
              .arg(What,
                   QString::fromStdString(platform::LegibleDevicePath(QDir::toNativeSeparators(Path).toStdString())),
                   Reason);
  return false;
}

bool TBoardWindow::SaveStateJson(const QString& Path, QString& Error) const {
  return WriteFile(Path, BoardStateJsonText(FModel.State()), "the state", Error);
}

void TBoardWindow::SaveStateJsonAs() {
  SaveAs("Save state as JSON", "board.json", "JSON (*.json);;All files (*)", &TBoardWindow::SaveStateJson);
}

// Called after the model is fed, when its frame counts already include the new frames. The base is
// therefore the count remembered at the stop, and FBytes before it is raised. With a window of one
// second, a stop at 5 s and bytes at 20 s give a base at 19 s; bytes at 5.3 s give 5 s, as the
// base cannot lie before the stop.
void TBoardWindow::CountBytes(std::uint64_t Bytes) {
  // The line was quiet since the sampling stopped, and for a second before:
  // the rates cover that quiet second, as they would had the sampling gone on.
  if (!FRateTimer->isActive())
    ResumeRates(std::max(FQuietMs, FClock() - TLineRate::WindowMs), FQuietFrames, FBytes);
  FBytes += Bytes;
}

// The first sample is the base from which the next one measures; Bytes and Frames must be the
// totals as they stood at BaseMs.
void TBoardWindow::ResumeRates(std::int64_t BaseMs, std::uint64_t Frames, std::uint64_t Bytes) {
  FRate.Reset();
  FRate.Sample(BaseMs, Frames, Bytes);
  FRateTimer->start();
}

void TBoardWindow::SampleRate() {
  const TBoardState& State = FModel.State();
  const std::uint64_t Frames = State.CommandFrames + State.CodecFrames;
  const std::int64_t Now = FClock();
  // Sampled during a pause too, so that the rates are right as soon as the display resumes.
  FRate.Sample(Now, Frames, FBytes);
  // Leaves before the check for a quiet line as well: the timer runs on through a pause, so that
  // zero rates are still shown after it before the sampling stops.
  if (FPaused) return;
  const QLocale Locale = QLocale::system();
  FRates->Show(QString("%1 frames/s, %2 bytes/s, %3 % of %4 bytes/s")
                      .arg(Locale.toString(FRate.FramesPerSecond(), 'f', 0),
                           Locale.toString(FRate.BytesPerSecond(), 'f', 0),
                           Locale.toString(FRate.LineUsePercent(), 'f', 1),
                           Locale.toString(TLineRate::LineBytesPerSecond, 'f', 0)));
  // Nothing came for a second and the window says so: the next bytes start
  // the sampling again.
  if (FRate.BytesPerSecond() == 0.0 && FRate.FramesPerSecond() == 0.0) {
    // CountBytes starts from these two when bytes come again.
    FQuietFrames = Frames;
    FQuietMs = Now;
    FRateTimer->stop();
  }
}

TValueLabel* TBoardWindow::AddSummaryRow(QFormLayout* Form, const QString& Caption, const QString& Name) {
  auto* Value = new TValueLabel(Form->parentWidget());
  Value->setObjectName(Name);
  Form->addRow(Caption + ":", Value);
  return Value;
}

void TBoardWindow::ShowBoardLine(const QString& Status) {
  // The row is made at the first report, so a session without such a line shows no empty row;
  // later reports reuse it.
  if (!FBoardLine) FBoardLine = AddSummaryRow(FForm, "Board's line", "boardLine");
  FBoardLine->Show(Status);
}

void TBoardWindow::ShowDecoded(const QString& Status) {
  if (!FDecoded) FDecoded = AddSummaryRow(FForm, "Decoded", "decoded");
  FDecoded->Show(Status);
}

void TBoardWindow::ShowProblem(const QString& Problem) {
  FProblem->setText(Problem);
  // An empty text hides the label, which takes a solved problem off the window.
  FProblem->setVisible(!Problem.isEmpty());
}

void TBoardWindow::ScheduleRefresh() {
  // A running timer is left alone. Starting it anew at each read would put the drawing off for as
  // long as bytes keep coming; this way a burst of reads is drawn once per delay.
  if (!FRefreshTimer->isActive()) FRefreshTimer->start();
}

// Draws from the model's current state, so one call makes up for any number of reads since the
// last one. SetPaused and Clear call it directly; otherwise it comes from the timer.
void TBoardWindow::Refresh() {
  if (FPaused) return;
  const TBoardState& State = FModel.State();
  RefreshSummary(State);
  RefreshCoefficients(State);
  for (int Codec = 0; Codec < TCodecSampler::CodecCount; ++Codec)
    RefreshRegisters(FCodecs[Codec], State.CodecRegisters[static_cast<std::size_t>(Codec)]);
  RefreshErrors(State);
  FLogView->Refresh();
  for (int Codec = 0; Codec < TCodecSampler::CodecCount; ++Codec)
    FCodecBits[Codec]->Refresh(State.CodecRegisters[static_cast<std::size_t>(Codec)],
                               State.CodecChangedBits[static_cast<std::size_t>(Codec)].data());
}

void TBoardWindow::RefreshSummary(const TBoardState& State) {
  FAddress->Show(State.Address ? Text(HexByte(*State.Address)) : QString("none seen"));
  FMute->Show(Text(board_report::MuteText(State.Muted)));
  FMonitorRoute->Show(Text(board_roles::MonitorRouteText(State.Coefficients)));
  FProgram->Show(Text(board_report::ProgramText(State.Program)));
  QString Frames = QString("%1 command, %2 codec").arg(State.CommandFrames).arg(State.CodecFrames);
  // These frames are part of the command count as well, so the numbers do not add up to a total.
  if (State.IgnoredFrames > 0) Frames += QString(", %1 for another device (ignored)").arg(State.IgnoredFrames);
  FFrames->Show(Frames);
  FErrors->Show(QString::number(State.ErrorCount));
  // Any error at all shows in red; the style changes only when that does.
  if (FErrorsShownRed != (State.ErrorCount > 0)) {
    FErrorsShownRed = State.ErrorCount > 0;
    FErrors->setStyleSheet(FErrorsShownRed ? "QLabel { color: #b00020; font-weight: bold; }" : QString());
  }
  // The count, and the latest warning kept: frames applied as the processor
  // applies them that the mixer would not send so.
  FWarnings->Show(State.Warnings.empty() ? QString::number(State.WarningCount)
                                            : QString("%1, latest kept: %2")
                                                  .arg(State.WarningCount)
                                                  .arg(Text(board_report::WarningLine(State.Warnings.back()))));
}

void TBoardWindow::RefreshCoefficients(const TBoardState& State) {
  std::vector<int> Usual;
  for (int Index = 0; Index < board_roles::CoefficientCount; ++Index) Usual.push_back(Index);
  const std::vector<int> Keys = RowKeys(Usual, State.Coefficients);
  TTableRefresh Rows(FCoefficients, static_cast<int>(Keys.size()));
  for (std::size_t Row = 0; Row < Keys.size(); ++Row) {
    const int Index = Keys[Row];
    const auto Found = State.Coefficients.find(Index);
    // What a coefficient shows before it is written: a dash and no gain, which keeps it apart from
    // one written as 0.
    QStringList Cells{QString::number(Index), Text(board_roles::CoefficientRole(Index)), NotWritten, "", ""};
    if (Found != State.Coefficients.end()) {
      Cells[2] = QString::number(Found->second);
      // The cast keeps the 32 bits, so a negative value shows as two's complement: -16777216 is
      // 0xFF000000. A value of 16870186 shows as 0x01016B2A with a gain of +0.05 dB.
      Cells[3] = Text(board_roles::Hex32(static_cast<std::uint32_t>(Found->second)));
      Cells[4] = Text(board_roles::GainDbText(Found->second, LocaleDb));
    }
    if (Rows.SetRow(static_cast<int>(Row), Cells)) Rows.MarkRow(static_cast<int>(Row));
  }
}

void TBoardWindow::RefreshRegisters(QTableWidget* Table, const std::map<int, int>& Registers) {
  const std::vector<int> Keys = RowKeys(std::vector<int>(std::begin(KnownRegisters), std::end(KnownRegisters)), Registers);
  TTableRefresh Rows(Table, static_cast<int>(Keys.size()));
  for (std::size_t Row = 0; Row < Keys.size(); ++Row) {
    const int Register = Keys[Row];
    const auto Found = Registers.find(Register);
    // Hexadecimal and decimal together, such as "0x117 (279)". A register written with 0 reads
    // "0x000 (0)", not the dash.
    const QString Value = Found == Registers.end()
                              ? NotWritten
                              : QString("%1 (%2)").arg(Text(board_roles::HexRegister(Found->second))).arg(Found->second);
    if (Rows.SetRow(static_cast<int>(Row), {QString::number(Register), Text(board_roles::RegisterRole(Register)), Value}))
      Rows.MarkRow(static_cast<int>(Row));
  }
}

// Lists the errors added since the last call. FListedErrors is the model's count as of that call,
// not the number of rows. Suppose the model keeps 100, 20 were handled and the count is now 130:
// FirstKept is 30, so 10 errors are counted without their text and those numbered 30 to 129 are
// listed from Kept[0] on.
void TBoardWindow::RefreshErrors(const TBoardState& State) {
  // The model keeps the latest errors: those counted FirstKept + 1 to ErrorCount.
  const std::deque<TBoardError>& Kept = State.RecentErrors;
  const std::uint64_t FirstKept = State.ErrorCount - Kept.size();
  if (FListedErrors == State.ErrorCount) return;
  // A list scrolled to its end follows the new errors; one scrolled back stays.
  const QScrollBar* Scroll = FErrorList->verticalScrollBar();
  // Must be read before items are added, as they move the maximum away from the current value.
  const bool Following = Scroll->value() == Scroll->maximum();
  // The time of this refresh, shared by all errors it adds; the model's errors carry an offset in
  // the stream, not a time.
  const std::string Now = TimeNow().toStdString();
  // These came and were dropped by the model between two refreshes, during a pause for instance.
  // Their number still counts, though their texts are gone.
  if (FirstKept > FListedErrors) FErrorKinds.AddUntold(FirstKept - FListedErrors, Now);
  for (std::uint64_t Number = std::max(FListedErrors, FirstKept); Number < State.ErrorCount; ++Number) {
    const TBoardError& Error = Kept[static_cast<std::size_t>(Number - FirstKept)];
    FErrorKinds.Add(Error.Offset, Error.Message, Now);
    auto* Item = new QListWidgetItem(Text(board_report::ErrorLine(Error)));
    Item->setData(Qt::UserRole, static_cast<qulonglong>(Error.Offset));  // for the hex view
    FErrorList->addItem(Item);
  }
  RefreshErrorKinds();
  FListedErrors = State.ErrorCount;
  // Row 0 is the "earlier errors" line once that exists, so the errors themselves start at row
  // Header.
  const int Header = FEarlierErrors ? 1 : 0;
  const int Excess = FErrorList->count() - Header - ShownErrors;
  // Removing at the same row each time takes the oldest errors first. takeItem hands the item over
  // to the caller, hence the delete. A negative Excess leaves the list alone.
  for (int Row = 0; Row < Excess; ++Row) delete FErrorList->takeItem(Header);
  // Counted before the line for earlier errors may be inserted below, while Header still matches
  // the list. With 130 errors and 100 listed, that line says 30.
  const std::uint64_t Listed = static_cast<std::uint64_t>(FErrorList->count() - Header);
  if (State.ErrorCount > Listed) {
    if (!FEarlierErrors) {
      FEarlierErrors = new QListWidgetItem;
      // Enabled but not selectable, as it stands for no single error.
      FEarlierErrors->setFlags(Qt::ItemIsEnabled);
      FErrorList->insertItem(0, FEarlierErrors);
    }
    FEarlierErrors->setText(EarlierErrorsText(State.ErrorCount - Listed));
  }
  if (Following) FErrorList->scrollToBottom();
}

// Writes the kinds in the order of FErrorKinds, which the table's selection handler relies on to
// find the kind of a row.
void TBoardWindow::RefreshErrorKinds() {
  const std::vector<TErrorKind>& Kinds = FErrorKinds.Kinds();
  TTableRefresh Rows(FErrorKindTable, static_cast<int>(Kinds.size()));
  for (std::size_t Row = 0; Row < Kinds.size(); ++Row) {
    const TErrorKind& Kind = Kinds[Row];
    // FrameLine with an empty description gives the offset in the form the trace uses, "@000123",
    // and trimmed drops the space after it. The cell stays empty for errors whose text, and so
    // whose offset, is not known.
    Rows.SetRow(static_cast<int>(Row),
           {QString::number(Kind.Count), Kind.TextKnown ? Text(board_report::FrameLine(Kind.LatestOffset, {})).trimmed() : QString(),
            Text(Kind.LatestTime), Text(Kind.LatestMessage)});
  }
}
