/*
 * Shows the frame log as a filtered table that follows the log only when Refresh is called. The
 * table model holds just the numbers of the entries that pass the filters, in ascending order, and
 * looks each entry up in the log when a cell is drawn. Update takes rows off the front for entries
 * let go, corrects the last one seen, then appends the new ones. Between refreshes a row can
 * outlive its entry, so each lookup checks that the number is still kept.
 */
#include "board/frame_log_view.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLocale>
#include <QTableView>
#include <QVBoxLayout>

#include "board/cached_text_delegate.h"
#include "board/text_format.h"
#include "board/value_label.h"

namespace {

constexpr double NsPerSecond = 1e9;

QString HexOf(std::string_view Bytes, bool More) {
  std::string Text;
  for (std::size_t i = 0; i < Bytes.size(); ++i) {
    if (i > 0) Text += ' ';
    // The cast keeps a byte such as 0xFF from being widened as a negative number where char is
    // signed.
    text_format::AppendHex(Text, static_cast<unsigned char>(Bytes[i]), 2);
  }
  if (More) Text += " ...";
  return QString::fromStdString(Text);
}

}  // namespace

TFrameLogModel::TFrameLogModel(const TFrameLog& Log, const TStreamBytes& Bytes, QObject* Parent)
    : QAbstractTableModel(Parent), FLog(Log), FBytes(Bytes) {
  // FShown has no initial value of its own, so it is filled before a filter is read; this matches
  // the check boxes, which start checked.
  FShown.fill(true);
}

// A number outside the kept range does not pass, which also guards the index into the log's
// entries.
bool TFrameLogModel::Passes(std::uint64_t Number) const {
  const std::uint64_t First = FLog.Dropped();
  if (Number < First || Number >= FLog.Added()) return false;
  return FShown[static_cast<std::size_t>(FLog.Entries()[static_cast<std::size_t>(Number - First)].Kind)];
}

// A model reset makes the table drop its selection, so this is kept for filter changes and a
// cleared log. FSeen ends at Added(), so the next Update does not append the same entries again.
void TFrameLogModel::Rebuild() {
  beginResetModel();
  FRows.clear();
  for (std::uint64_t Number = FLog.Dropped(); Number < FLog.Added(); ++Number)
    if (Passes(Number)) FRows.push_back(Number);
  FSeen = FLog.Added();
  endResetModel();
}

void TFrameLogModel::Update() {
  if (FLog.Added() < FSeen) {  // the log was cleared
    Rebuild();
    return;
  }
  // The entries the log let go.
  const std::uint64_t First = FLog.Dropped();
  // FRows ascends, so the rows to remove are a run at its start. With rows 3, 5, 9 and First at 6,
  // Gone becomes 2 and only 9 stays.
  int Gone = 0;
  while (Gone < static_cast<int>(FRows.size()) && FRows[static_cast<std::size_t>(Gone)] < First) ++Gone;
  if (Gone > 0) {
    beginRemoveRows({}, 0, Gone - 1);
    FRows.erase(FRows.begin(), FRows.begin() + Gone);
    endRemoveRows();
  }
  // The latest entry seen may have changed its kind since (a value frame
  // takes its index frame's), and with it whether it shows.
  std::uint64_t From = std::max(FSeen, First);
  // When FSeen is not above First, the latest entry seen has itself been let go and there is
  // nothing to correct.
  if (FSeen > First) {
    const std::uint64_t Latest = FSeen - 1;
    // Latest is the highest number looked at so far, so if it has a row, that row is the last.
    const bool WasShown = !FRows.empty() && FRows.back() == Latest;
    const bool NowShown = Passes(Latest);
    if (WasShown && !NowShown) {
      const int Row = static_cast<int>(FRows.size()) - 1;
      beginRemoveRows({}, Row, Row);
      FRows.pop_back();
      endRemoveRows();
    } else if (!WasShown && NowShown) {
      // Starting one entry earlier lets the loop below append it. With FSeen at 20, entry 19 comes
      // first and the order still ascends.
      From = Latest;
    }
  }
  // Gathered before any row changes, because beginInsertRows must be told the final row range in
  // advance.
  std::vector<std::uint64_t> New;
  for (std::uint64_t Number = From; Number < FLog.Added(); ++Number)
    if (Passes(Number)) New.push_back(Number);
  FSeen = FLog.Added();
  // With nothing new the last row would come before the first, a range beginInsertRows does not
  // accept.
  if (New.empty()) return;
  const int Row = static_cast<int>(FRows.size());
  beginInsertRows({}, Row, Row + static_cast<int>(New.size()) - 1);
  FRows.insert(FRows.end(), New.begin(), New.end());
  endInsertRows();
}

// A kind's entries can lie anywhere among the rows, so all rows are built again.
void TFrameLogModel::SetKindShown(TLogKind Kind, bool Shown) {
  FShown[static_cast<std::size_t>(Kind)] = Shown;
  Rebuild();
}

// The pointer leads into the log's own queue: use it at once, as it dangles when the log lets the
// entry go.
const TLogEntry* TFrameLogModel::EntryAt(int Row) const {
  if (Row < 0 || Row >= static_cast<int>(FRows.size())) return nullptr;
  const std::uint64_t Number = FRows[static_cast<std::size_t>(Row)];
  const std::uint64_t First = FLog.Dropped();
  if (Number < First || Number >= FLog.Added()) return nullptr;
  return &FLog.Entries()[static_cast<std::size_t>(Number - First)];
}

int TFrameLogModel::rowCount(const QModelIndex& Parent) const {
  // The table is flat, so a valid parent has no rows under it.
  return Parent.isValid() ? 0 : static_cast<int>(FRows.size());
}

int TFrameLogModel::columnCount(const QModelIndex& Parent) const { return Parent.isValid() ? 0 : ColumnCount; }

QVariant TFrameLogModel::headerData(int Section, Qt::Orientation Orientation, int Role) const {
  if (Orientation != Qt::Horizontal || Role != Qt::DisplayRole) return {};
  switch (Section) {
    case TimeColumn: return QString("Time (s)");
    case OffsetColumn: return QString("Offset");
    case BytesColumn: return QString("Bytes");
    case TextColumn: return QString("Frame");
    default: return {};
  }
}

// The tooltip gives the same text as the cell, so a text cut off by the column can be read whole.
QVariant TFrameLogModel::data(const QModelIndex& Index, int Role) const {
  if (Role != Qt::DisplayRole && Role != Qt::ToolTipRole) return {};
  const TLogEntry* Entry = EntryAt(Index.row());
  if (!Entry) return Index.column() == TextColumn ? QVariant(QString("(no longer kept)")) : QVariant();
  switch (Index.column()) {
    case TimeColumn: return QLocale::system().toString(Entry->TimeNs / NsPerSecond, 'f', 6);
    case OffsetColumn: return QString::number(Entry->Offset);
    case BytesColumn: {
      if (Entry->Length == 0) return QString();
      // The minimum is taken in 64 bits before narrowing. A frame of 300 bytes shows 12 and "...",
      // one of 12 shows them all without it.
      const std::size_t Shown = static_cast<std::size_t>(std::min<std::uint64_t>(Entry->Length, ShownBytes));
      const std::string Bytes = FBytes.Read(Entry->Offset, Shown);
      // The bytes have their own store and may be gone while the entry is kept; a short read is
      // told as such, not shown as a shorter frame.
      if (Bytes.size() < Shown) return QString("(not kept)");
      return HexOf(Bytes, Entry->Length > Shown);
    }
    case TextColumn: return QString::fromStdString(Entry->Text);
    default: return {};
  }
}

// FModel is both a member and a child of this widget. Members are destroyed before the QWidget
// base and a QObject then leaves its parent, so it is not deleted twice.
TFrameLogView::TFrameLogView(const TFrameLog& Log, const TStreamBytes& Bytes, QWidget* Parent)
    : QWidget(Parent), FLog(Log), FModel(Log, Bytes, this), FTable(new QTableView(this)),
      FFollow(new QCheckBox("Follow", this)), FDropped(new TValueLabel(this)) {
  // The filters in two rows, so that the log leaves room beside it.
  auto* Filters = new QGridLayout;
  constexpr int FiltersPerRow = 4;
  Filters->addWidget(new QLabel("Show:", this), 0, 0);
  // The kinds are cast from 0 to LogKindCount - 1, so TLogKind must stay without gaps and in step
  // with that count.
  for (int Kind = 0; Kind < LogKindCount; ++Kind) {
    auto* Box = new QCheckBox(LogKindName(static_cast<TLogKind>(Kind)), this);
    Box->setObjectName(QString("show_%1").arg(QString(LogKindName(static_cast<TLogKind>(Kind))).replace(' ', '_')));
    // Checked before the signal is connected, so building the boxes does not rebuild the rows.
    Box->setChecked(true);
    connect(Box, &QCheckBox::toggled, this, [this, Kind](bool Shown) {
      FModel.SetKindShown(static_cast<TLogKind>(Kind), Shown);
      // The rebuild reset the table and its scroll position, so following has to scroll down
      // again.
      if (Following()) FTable->scrollToBottom();
    });
    // Column 0 belongs to the label: kind 5 goes to row 1, column 2.
    Filters->addWidget(Box, Kind / FiltersPerRow, 1 + Kind % FiltersPerRow);
  }
  Filters->setColumnStretch(FiltersPerRow + 1, 1);
  FFollow->setObjectName("follow");
  FFollow->setChecked(true);
  FFollow->setToolTip("Keep the newest frame in view; off, the log stays where it is scrolled");
  Filters->addWidget(FFollow, 0, FiltersPerRow + 2);

  FTable->setObjectName("frameLog");
  FTable->setAccessibleName("Frame log");
  // Must come before the column widths and the selection connection below, as the columns and the
  // selection model exist only from here on.
  FTable->setModel(&FModel);
  FTable->setSelectionBehavior(QAbstractItemView::SelectRows);
  FTable->setSelectionMode(QAbstractItemView::SingleSelection);
  FTable->setTabKeyNavigation(false);
  FTable->setWordWrap(false);
  FTable->setItemDelegate(new TCachedTextDelegate(FTable));
  FTable->verticalHeader()->setVisible(false);
  // One fixed height for every row spares the table from measuring them in a long log.
  FTable->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  FTable->verticalHeader()->setDefaultSectionSize(FTable->fontMetrics().height() + 6);
  FTable->horizontalHeader()->setStretchLastSection(true);
  // Room for ten rows at least.
  FTable->setMinimumHeight(FTable->horizontalHeader()->sizeHint().height() + 10 * FTable->verticalHeader()->defaultSectionSize() +
                           2 * FTable->frameWidth());
  // Widths set once for what the columns hold, never measured per row.
  const QFontMetrics Metrics = FTable->fontMetrics();
  FTable->setColumnWidth(TFrameLogModel::TimeColumn, Metrics.horizontalAdvance("00000.000000") + 12);
  FTable->setColumnWidth(TFrameLogModel::OffsetColumn, Metrics.horizontalAdvance("0000000000") + 12);
  FTable->setColumnWidth(TFrameLogModel::BytesColumn, Metrics.horizontalAdvance("00 00 00 00 00 00 00 00 00 00 00 00 ...") + 12);
  // With no current row the index is invalid and its row is -1, for which EntryAt gives nullptr
  // and no signal goes out.
  connect(FTable->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& Current) {
    if (const TLogEntry* Entry = FModel.EntryAt(Current.row())) emit EntrySelected(Entry->Offset, Entry->Length);
  });
  connect(FFollow, &QCheckBox::toggled, this, [this](bool On) {
    if (On) FTable->scrollToBottom();
  });

  FDropped->setObjectName("logDropped");
  auto* Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->addLayout(Filters);
  Layout->addWidget(FTable, 1);
  Layout->addWidget(FDropped);
  Refresh();
}

void TFrameLogView::SetFollowing(bool Following) { FFollow->setChecked(Following); }

bool TFrameLogView::Following() const { return FFollow->isChecked(); }

void TFrameLogView::Refresh() {
  // The rows come first, so that the scroll at the end reaches the newest one.
  FModel.Update();
  const QLocale Locale = QLocale::system();
  FDropped->Show(QString("%1 entries kept (the newest %2); %3 older ones not kept")
                        .arg(Locale.toString(static_cast<qulonglong>(FLog.Entries().size())),
                             Locale.toString(static_cast<qulonglong>(FLog.Capacity())),
                             Locale.toString(static_cast<qulonglong>(FLog.Dropped()))));
  if (Following()) FTable->scrollToBottom();
}
