#include "board/table_rows.h"

#include <QHeaderView>
#include <QTableWidget>
#include <algorithm>

namespace {

// The table's marked row: the one whose value changed last, in bold. The
// window looks five times a second at most; of the rows that changed since
// its last look, the one lowest in the table is marked.
constexpr const char* MarkedRowProperty = "lastChangedRow";

}  // namespace

TTableRefresh::TTableRefresh(QTableWidget* Table, int RowCount) : FTable(Table) {
  if (Table->rowCount() == RowCount) return;
  Table->setRowCount(RowCount);
  FChanged = true;
}

TTableRefresh::~TTableRefresh() {
  if (FMarked >= 0) Mark(FMarked);
  if (FChanged) FitColumns(FTable);
}

void TTableRefresh::KeepColumnWidths(QTableWidget* Table) {
  Table->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  Table->horizontalHeader()->setStretchLastSection(true);
  FitColumns(Table);
}

bool TTableRefresh::SetRow(int Row, const QStringList& Cells) {
  bool Changed = false;
  for (int Column = 0; Column < Cells.size(); ++Column) {
    QTableWidgetItem* Item = FTable->item(Row, Column);
    if (!Item) {
      FChanged = true;
      Item = new QTableWidgetItem;
      FTable->setItem(Row, Column, Item);
    }
    if (Item->text() != Cells[Column]) {
      FChanged = true;
      Changed = Changed || !Item->text().isEmpty();
      Item->setText(Cells[Column]);
    }
  }
  return Changed;
}

void TTableRefresh::Mark(int Row) {
  const QVariant Old = FTable->property(MarkedRowProperty);
  if (Old.isValid() && Old.toInt() == Row) return;
  FChanged = true;
  const auto SetBold = [this](int Marked, bool Bold) {
    for (int Column = 0; Column < FTable->columnCount(); ++Column) {
      if (QTableWidgetItem* Item = FTable->item(Marked, Column)) {
        QFont Font = Item->font();
        Font.setBold(Bold);
        Item->setFont(Font);
        Item->setToolTip(Bold ? QString("changed last") : QString());
      }
    }
  };
  if (Old.isValid() && Old.toInt() < FTable->rowCount()) SetBold(Old.toInt(), false);
  SetBold(Row, true);
  FTable->setProperty(MarkedRowProperty, Row);
}

void TTableRefresh::FitColumns(QTableWidget* Table) {
  QHeaderView* Header = Table->horizontalHeader();
  // The measure Qt takes for a column sized to its contents (public on the view).
  const QAbstractItemView* View = Table;
  for (int Column = 0; Column + 1 < Table->columnCount(); ++Column) {
    const int Width = std::clamp(std::max(View->sizeHintForColumn(Column), Header->sectionSizeHint(Column)),
                                 Header->minimumSectionSize(), Header->maximumSectionSize());
    if (Header->sectionSize(Column) != Width) Header->resizeSection(Column, Width);
  }
}
