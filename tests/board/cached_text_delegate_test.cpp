// The board's tables draw their cells through TCachedTextDelegate: every
// cell must come out pixel for pixel as Qt's own delegate draws it (plain,
// bold, selected, cut short with "...", empty, with the keyboard focus),
// drawn twice from what it keeps, and sized as Qt sizes it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QStyledItemDelegate>
#include <QTableWidget>

#include "board/cached_text_delegate.h"

namespace {

const QStringList Texts{"35671", "+10.63 dB", "coefficient 10 (sum gain, second coefficient) := 3610106", "", "0x015AEDB2"};

// A table of Texts, the second row bold, cells of the third selected, the
// last cell current and (with Focused) the table focused.
void Fill(QTableWidget& Table, bool Focused) {
  Table.setRowCount(3);
  Table.setColumnCount(static_cast<int>(Texts.size()));
  Table.setWordWrap(false);
  for (int Row = 0; Row < 3; ++Row)
    for (int Column = 0; Column < Texts.size(); ++Column) {
      auto* Item = new QTableWidgetItem(Texts[Column]);
      if (Row == 1) {
        QFont Bold = Item->font();
        Bold.setBold(true);
        Item->setFont(Bold);
      }
      Table.setItem(Row, Column, Item);
    }
  for (int Column = 0; Column < 3; ++Column) Table.setColumnWidth(Column, 90);  // the long text is cut
  Table.setCurrentCell(2, 4);
  Table.setRangeSelected(QTableWidgetSelectionRange(2, 0, 2, 3), true);
  Table.resize(520, 140);
  Table.show();
  if (Focused) Table.setFocus();
  QApplication::processEvents();
}

QImage Drawn(QAbstractItemDelegate* Delegate, bool Focused) {
  QTableWidget Table;
  Table.setItemDelegate(Delegate);
  Fill(Table, Focused);
  return Table.grab().toImage();
}

TEST(CachedTextDelegateTest, DrawsEveryCellAsQtsOwnDelegate) {
  for (const bool Focused : {false, true}) {
    QStyledItemDelegate Qts;
    TCachedTextDelegate Cached;
    const QImage Expected = Drawn(&Qts, Focused);
    EXPECT_EQ(Drawn(&Cached, Focused), Expected) << "focused " << Focused;
    EXPECT_GT(Cached.KeptCount(), 0);
    EXPECT_EQ(Drawn(&Cached, Focused), Expected) << "drawn again from what it keeps, focused " << Focused;
  }
}

TEST(CachedTextDelegateTest, SizesEveryCellAsQtsOwnDelegate) {
  QTableWidget Table;
  Fill(Table, false);
  QStyledItemDelegate Qts;
  TCachedTextDelegate Cached;
  QStyleOptionViewItem Option;
  Option.initFrom(&Table);
  Option.widget = &Table;
  for (int Row = 0; Row < 3; ++Row)
    for (int Column = 0; Column < Texts.size(); ++Column) {
      const QModelIndex Index = Table.model()->index(Row, Column);
      const QSize Expected = Qts.sizeHint(Option, Index);
      EXPECT_EQ(Cached.sizeHint(Option, Index), Expected) << Row << "," << Column;
      EXPECT_EQ(Cached.sizeHint(Option, Index), Expected) << "kept, " << Row << "," << Column;
    }
}

}  // namespace
