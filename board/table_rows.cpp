#include "board/table_rows.h"

#include <QHeaderView>
#include <QTableWidget>

namespace {

// The table's marked row: the one whose value changed last, in bold. The
// window looks five times a second at most; of the rows that changed since
// its last look, the one lowest in the table is marked.
constexpr const char* MarkedRowProperty = "lastChangedRow";

}  // namespace

TTableRefresh::TTableRefresh(QTableWidget* Table) : FTable(Table) {}

TTableRefresh::~TTableRefresh() {
  if (FMarked >= 0) Mark(FMarked);
  // One measurement of every cell, made when the table is next laid out.
  if (FHeld) FTable->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
}

void TTableRefresh::Hold() {
  if (FHeld) return;
  FHeld = true;
  FTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
}

bool TTableRefresh::SetRow(int Row, const QStringList& Cells) {
  bool Changed = false;
  for (int Column = 0; Column < Cells.size(); ++Column) {
    QTableWidgetItem* Item = FTable->item(Row, Column);
    if (!Item) {
      Hold();
      Item = new QTableWidgetItem;
      FTable->setItem(Row, Column, Item);
    }
    if (Item->text() != Cells[Column]) {
      Hold();
      Changed = Changed || !Item->text().isEmpty();
      Item->setText(Cells[Column]);
    }
  }
  return Changed;
}

void TTableRefresh::Mark(int Row) {
  const QVariant Old = FTable->property(MarkedRowProperty);
  if (Old.isValid() && Old.toInt() == Row) return;
  Hold();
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
