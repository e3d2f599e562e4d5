#include "board/board_window.h"

#include <QAction>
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
#include <QSaveFile>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <set>

#include "board/board_report.h"
#include "board/board_roles.h"
#include "board/board_scene.h"
#include "platform/device_name.h"
#include "velquor_version.h"

namespace {

const QString WindowTitle = "Velquor Virtual Board";
constexpr int RowPadding = 6;
const QString NotWritten = QString::fromUtf8("\u2014");
// The registers the mixer sets, in the order it writes them.
const int KnownRegisters[] = {15, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9};

QString Text(std::string_view Value) { return QString::fromUtf8(Value.data(), static_cast<qsizetype>(Value.size())); }

// A gain in dB as the user's locale writes it: the same digits and sign as
// the trace, with the locale's decimal separator.
std::string LocaleDb(double Db) {
  const QString Point = QString::fromStdString(board_roles::PointDb(Db));
  return QString(Point).replace(QLatin1Char('.'), QLocale::system().decimalPoint()).toStdString();
}

QString EarlierErrorsText(std::uint64_t Count) {
  return Count == 1 ? QString("1 earlier error not shown") : QString("%1 earlier errors not shown").arg(Count);
}

// A read-only table tall enough to show VisibleRows rows without scrolling.
QTableWidget* NewTable(const QStringList& Headings, const QString& Name, int VisibleRows, QWidget* Parent) {
  auto* Table = new QTableWidget(0, static_cast<int>(Headings.size()), Parent);
  Table->setObjectName(Name);
  Table->setHorizontalHeaderLabels(Headings);
  Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Table->setWordWrap(false);
  Table->verticalHeader()->setVisible(false);
  const int RowHeight = Table->fontMetrics().height() + RowPadding;
  Table->verticalHeader()->setDefaultSectionSize(RowHeight);
  Table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  Table->horizontalHeader()->setStretchLastSection(true);
  Table->setMinimumHeight(Table->horizontalHeader()->sizeHint().height() + VisibleRows * RowHeight +
                          2 * Table->frameWidth() + RowPadding);
  return Table;
}

void SetRow(QTableWidget* Table, int Row, const QStringList& Cells) {
  for (int Column = 0; Column < Cells.size(); ++Column) {
    QTableWidgetItem* Item = Table->item(Row, Column);
    if (!Item) {
      Item = new QTableWidgetItem;
      Table->setItem(Row, Column, Item);
    }
    if (Item->text() != Cells[Column]) Item->setText(Cells[Column]);
  }
}

// The rows a table shows: the usual ones always, and any other key written.
template <typename TValue>
std::vector<int> RowKeys(std::vector<int> Usual, const std::map<int, TValue>& Written) {
  std::set<int> Seen(Usual.begin(), Usual.end());
  for (const auto& Entry : Written)
    if (Seen.insert(Entry.first).second) Usual.push_back(Entry.first);
  return Usual;
}

QWidget* Grouped(const QString& Title, QWidget* Content, QWidget* Parent) {
  auto* Group = new QGroupBox(Title, Parent);
  auto* Layout = new QVBoxLayout(Group);
  Layout->addWidget(Content);
  return Group;
}

}  // namespace

TBoardWindow::TBoardWindow(TBoardModel& Model, const QString& DevicePath, QWidget* Parent)
    : QWidget(Parent), FModel(Model), FRefreshTimer(new QTimer(this)) {
  Model.KeepRecentErrors(ShownErrors);
  setWindowTitle(WindowTitle);
  FRefreshTimer->setSingleShot(true);
  FRefreshTimer->setInterval(RefreshDelayMs);
  connect(FRefreshTimer, &QTimer::timeout, this, &TBoardWindow::Refresh);

  auto* Summary = new QWidget(this);
  auto* Form = new QFormLayout(Summary);
  FForm = Form;
  auto* Device = AddSummaryRow(Form, "Device for the mixer", "device");
  Device->setText(DevicePath);
  Device->setTextInteractionFlags(Qt::TextSelectableByMouse);
  FAddress = AddSummaryRow(Form, "Device address", "address");
  FMute = AddSummaryRow(Form, "Mute", "mute");
  FMonitorRoute = AddSummaryRow(Form, "Monitor route", "monitorRoute");
  FProgram = AddSummaryRow(Form, "Program", "program");
  FFrames = AddSummaryRow(Form, "Frames", "frames");
  FErrors = AddSummaryRow(Form, "Errors", "errors");
  FWarnings = AddSummaryRow(Form, "Warnings", "warnings");

  FCoefficients = NewTable({"Index", "Role", "Value", "Hex", "Gain"}, "coefficients", board_roles::CoefficientCount, this);
  auto* Codecs = new QWidget(this);
  auto* CodecLayout = new QHBoxLayout(Codecs);
  CodecLayout->setContentsMargins(0, 0, 0, 0);
  for (int Codec = 0; Codec < TCodecSampler::CodecCount; ++Codec) {
    FCodecs[Codec] = NewTable({"Register", "Role", "Value"}, QString("codec%1").arg(Codec),
                              static_cast<int>(std::size(KnownRegisters)), Codecs);
    CodecLayout->addWidget(Grouped(QString("Codec %1 registers").arg(Codec), FCodecs[Codec], Codecs));
  }
  FErrorList = new QListWidget(this);
  FErrorList->setObjectName("errorList");
  // Every row is one line of text: its height is measured once, not per row,
  // and a long one is cut at the edge rather than measured again to elide it.
  FErrorList->setUniformItemSizes(true);
  FErrorList->setTextElideMode(Qt::ElideNone);

  auto* Top = new QHBoxLayout;
  Top->addWidget(Grouped("Board", Summary, this));
  Top->addWidget(Grouped("Stream errors", FErrorList, this), 1);
  FProblem = new QLabel(this);
  FProblem->setObjectName("problem");
  FProblem->setWordWrap(true);
  FProblem->setStyleSheet("QLabel { color: #b00020; font-weight: bold; }");
  FProblem->hide();
  auto* Layout = new QVBoxLayout(this);
  Layout->addWidget(FProblem);
  Layout->addLayout(Top);
  Layout->addWidget(Grouped("Coefficients", FCoefficients, this), 1);
  Layout->addWidget(Codecs, 1);
  resize(1000, 900);

  auto* SaveAction = new QAction("Save state as scene...", this);
  SaveAction->setObjectName("saveScene");
  SaveAction->setShortcut(QKeySequence::Save);
  connect(SaveAction, &QAction::triggered, this, &TBoardWindow::SaveSceneAs);
  addAction(SaveAction);
  setContextMenuPolicy(Qt::ActionsContextMenu);
  Refresh();
}

bool TBoardWindow::SaveScene(const QString& Path, QString& Error) const {
  const std::string Header = std::string("velquor_board ") + VELQUOR_VERSION + ": the board's state, saved " +
                             QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toStdString();
  const std::string Scene = board_scene::SceneOfState(FModel.State(), Header);
  QSaveFile File(Path);
  if (File.open(QIODevice::WriteOnly) && File.write(Scene.data(), static_cast<qint64>(Scene.size())) ==
                                             static_cast<qint64>(Scene.size()) &&
      File.commit())
    return true;
  Error = QString("Cannot write the scene %1: %2")
              .arg(QString::fromStdString(platform::LegibleDevicePath(QDir::toNativeSeparators(Path).toStdString())),
                   File.errorString());
  return false;
}

void TBoardWindow::SaveSceneAs() {
  const QString Path =
      QFileDialog::getSaveFileName(this, "Save state as scene", "board.vq", "Velquor scenes (*.vq);;All files (*)");
  if (Path.isEmpty()) return;
  QString Error;
  if (!SaveScene(Path, Error)) QMessageBox::warning(this, WindowTitle, Error);
}

QLabel* TBoardWindow::AddSummaryRow(QFormLayout* Form, const QString& Caption, const QString& Name) {
  auto* Value = new QLabel(Form->parentWidget());
  Value->setObjectName(Name);
  Form->addRow(Caption + ":", Value);
  return Value;
}

void TBoardWindow::ShowBoardLine(const QString& Status) {
  if (!FBoardLine) FBoardLine = AddSummaryRow(FForm, "Board's line", "boardLine");
  FBoardLine->setText(Status);
}

void TBoardWindow::ShowProblem(const QString& Problem) {
  FProblem->setText(Problem);
  FProblem->setVisible(!Problem.isEmpty());
}

void TBoardWindow::ScheduleRefresh() {
  if (!FRefreshTimer->isActive()) FRefreshTimer->start();
}

void TBoardWindow::Refresh() {
  const TBoardState& State = FModel.State();
  RefreshSummary(State);
  RefreshCoefficients(State);
  for (int Codec = 0; Codec < TCodecSampler::CodecCount; ++Codec)
    RefreshRegisters(FCodecs[Codec], State.CodecRegisters[static_cast<std::size_t>(Codec)]);
  RefreshErrors(State);
}

void TBoardWindow::RefreshSummary(const TBoardState& State) {
  FAddress->setText(State.Address ? Text(HexByte(*State.Address)) : QString("none seen"));
  FMute->setText(Text(board_report::MuteText(State.Muted)));
  FMonitorRoute->setText(Text(board_roles::MonitorRouteText(State.Coefficients)));
  FProgram->setText(Text(board_report::ProgramText(State.Program)));
  QString Frames = QString("%1 command, %2 codec").arg(State.CommandFrames).arg(State.CodecFrames);
  if (State.IgnoredFrames > 0) Frames += QString(", %1 for another device (ignored)").arg(State.IgnoredFrames);
  FFrames->setText(Frames);
  FErrors->setText(QString::number(State.ErrorCount));
  // The count, and the latest warning kept: frames applied as the processor
  // applies them that the mixer would not send so.
  FWarnings->setText(State.Warnings.empty() ? QString::number(State.WarningCount)
                                            : QString("%1, latest kept: %2")
                                                  .arg(State.WarningCount)
                                                  .arg(Text(board_report::WarningLine(State.Warnings.back()))));
}

void TBoardWindow::RefreshCoefficients(const TBoardState& State) {
  std::vector<int> Usual;
  for (int Index = 0; Index < board_roles::CoefficientCount; ++Index) Usual.push_back(Index);
  const std::vector<int> Keys = RowKeys(Usual, State.Coefficients);
  FCoefficients->setRowCount(static_cast<int>(Keys.size()));
  for (std::size_t Row = 0; Row < Keys.size(); ++Row) {
    const int Index = Keys[Row];
    const auto Found = State.Coefficients.find(Index);
    QStringList Cells{QString::number(Index), Text(board_roles::CoefficientRole(Index)), NotWritten, "", ""};
    if (Found != State.Coefficients.end()) {
      Cells[2] = QString::number(Found->second);
      Cells[3] = Text(board_roles::Hex32(static_cast<std::uint32_t>(Found->second)));
      Cells[4] = Text(board_roles::GainDbText(Found->second, LocaleDb));
    }
    SetRow(FCoefficients, static_cast<int>(Row), Cells);
  }
}

void TBoardWindow::RefreshRegisters(QTableWidget* Table, const std::map<int, int>& Registers) {
  const std::vector<int> Keys = RowKeys(std::vector<int>(std::begin(KnownRegisters), std::end(KnownRegisters)), Registers);
  Table->setRowCount(static_cast<int>(Keys.size()));
  for (std::size_t Row = 0; Row < Keys.size(); ++Row) {
    const int Register = Keys[Row];
    const auto Found = Registers.find(Register);
    const QString Value = Found == Registers.end()
                              ? NotWritten
                              : QString("%1 (%2)").arg(Text(board_roles::HexRegister(Found->second))).arg(Found->second);
    SetRow(Table, static_cast<int>(Row), {QString::number(Register), Text(board_roles::RegisterRole(Register)), Value});
  }
}

void TBoardWindow::RefreshErrors(const TBoardState& State) {
  // The model keeps the latest errors: those counted FirstKept + 1 to ErrorCount.
  const std::deque<TBoardError>& Kept = State.RecentErrors;
  const std::uint64_t FirstKept = State.ErrorCount - Kept.size();
  if (FListedErrors == State.ErrorCount) return;
  // A list scrolled to its end follows the new errors; one scrolled back stays.
  const QScrollBar* Scroll = FErrorList->verticalScrollBar();
  const bool Following = Scroll->value() == Scroll->maximum();
  for (std::uint64_t Number = std::max(FListedErrors, FirstKept); Number < State.ErrorCount; ++Number)
    FErrorList->addItem(Text(board_report::ErrorLine(Kept[static_cast<std::size_t>(Number - FirstKept)])));
  FListedErrors = State.ErrorCount;
  const int Header = FEarlierErrors ? 1 : 0;
  const int Excess = FErrorList->count() - Header - ShownErrors;
  for (int Row = 0; Row < Excess; ++Row) delete FErrorList->takeItem(Header);
  const std::uint64_t Listed = static_cast<std::uint64_t>(FErrorList->count() - Header);
  if (State.ErrorCount > Listed) {
    if (!FEarlierErrors) {
      FEarlierErrors = new QListWidgetItem;
      FEarlierErrors->setFlags(Qt::ItemIsEnabled);
      FErrorList->insertItem(0, FEarlierErrors);
    }
    FEarlierErrors->setText(EarlierErrorsText(State.ErrorCount - Listed));
  }
  if (Following) FErrorList->scrollToBottom();
}
