/*
 * Keeps a tree of registers up to date in place. Refresh compares each register with the value and
 * change mask remembered in FShown, and passes only new or differing ones to Fill, which rebuilds
 * the field rows from codec_fields. A register's own row is created once and stays, even if a
 * later map leaves the register out.
 */
#include "board/codec_bits_view.h"

#include <QFontDatabase>
#include <QHeaderView>

#include "board/board_roles.h"
#include "board/codec_fields.h"

namespace {

// The registers in the order the mixer writes them; others after them.
constexpr int Order[] = {15, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9};

// Register 15 ranks 0, register 0 ranks 1 and register 9 ranks 10. An unlisted register 12 gets 11
// + 12 = 23, so such registers follow the listed ones by number.
int Rank(int Register) {
  for (int i = 0; i < static_cast<int>(std::size(Order)); ++i)
    if (Order[i] == Register) return i;
  return static_cast<int>(std::size(Order)) + Register;
}

QString BitRange(int High, int Low) { return High == Low ? QString::number(High) : QString("%1..%2").arg(High).arg(Low); }

// Leading zeros keep the field's full width: 5 in a field of 7 bits reads 0000101.
QString FieldBits(int Value, int Width) { return QString::number(Value, 2).rightJustified(Width, '0'); }

// "bits 6, 1": the bits of Mask, highest first.
QString BitList(int Mask) {
  QStringList Bits;
  for (int Bit = codec_fields::ValueBits - 1; Bit >= 0; --Bit)
    if (Mask & (1 << Bit)) Bits << QString::number(Bit);
  return (Bits.size() == 1 ? "bit " : "bits ") + Bits.join(", ");
}

}  // namespace

TCodecBitsView::TCodecBitsView(const QString& Name, QWidget* Parent) : QTreeWidget(Parent) {
  setObjectName(Name);
  setColumnCount(ColumnCount);
  setHeaderLabels({"Register / field", "Bits", "Value", "Meaning", "Last change"});
  setRootIsDecorated(true);
  setUniformRowHeights(true);
  setAllColumnsShowFocus(true);
  header()->setStretchLastSection(true);
}

int TCodecBitsView::ChangedBits(int Register) const {
  const auto Found = FShown.find(Register);
  return Found == FShown.end() ? 0 : Found->second.Changed;
}

// ChangedBits is indexed by register number without a check, so it must reach the highest key in
// Registers.
void TCodecBitsView::Refresh(const std::map<int, int>& Registers, const int* ChangedBits) {
  for (const auto& [Register, Value] : Registers) {
    const int Changed = ChangedBits[Register];
    auto Found = FShown.find(Register);
    if (Found == FShown.end()) {
      TShown Shown;
      Shown.Value = Value;
      Shown.Changed = Changed;
      // Has no owner until insertTopLevelItem gives it to the tree; FShown only points to it, so
      // removing the row elsewhere would leave that pointer dangling.
      Shown.Item = new QTreeWidgetItem;
      // In the mixer's order of writing, whatever order they came in.
      int Row = 0;
      while (Row < topLevelItemCount() && Rank(topLevelItem(Row)->data(0, Qt::UserRole).toInt()) < Rank(Register)) ++Row;
      Shown.Item->setData(0, Qt::UserRole, Register);
      insertTopLevelItem(Row, Shown.Item);
      Found = FShown.emplace(Register, Shown).first;
      // Filled only after it is in the tree, because setExpanded has no effect on an item without
      // a view.
      Fill(Register, Found->second);
      continue;
    }
    TShown& Shown = Found->second;
    // The mask counts as well: a value that changed and came back between two refreshes may bring
    // a different mask.
    if (Shown.Value == Value && Shown.Changed == Changed) continue;
    Shown.Changed = Changed;
    Shown.Value = Value;
    Fill(Register, Shown);
  }
  if (!FSized && topLevelItemCount() > 0) {
    // Widths once the first rows are there, not on every change.
    for (int Column = 0; Column < ColumnCount - 1; ++Column) resizeColumnToContents(Column);
    // Never reset, so later refreshes leave alone the widths a user has dragged.
    FSized = true;
  }
}

void TCodecBitsView::Fill(int Register, TShown& Shown) {
  QTreeWidgetItem* Item = Shown.Item;
  // Read before the children are taken: a row without children counts as new and opens, any other
  // keeps the state the user left it in.
  const bool Expanded = Item->childCount() == 0 || Item->isExpanded();
  qDeleteAll(Item->takeChildren());
  Item->setText(NameColumn, QString("R%1 %2").arg(Register).arg(QString::fromUtf8(board_roles::RegisterRole(Register).data(),
                                                                                    static_cast<qsizetype>(board_roles::RegisterRole(Register).size()))));
  Item->setText(BitsColumn, QString::fromStdString(codec_fields::BitText(Shown.Value)));
  Item->setText(ValueColumn, QString::fromStdString(board_roles::HexRegister(Shown.Value)));
  Item->setText(ChangedColumn, Shown.Changed ? BitList(Shown.Changed) + " changed" : QString());
  for (const codec_fields::TField& Field : codec_fields::FieldsOf(Register, Shown.Value)) {
    auto* Child = new QTreeWidgetItem(Item);
    Child->setText(NameColumn, QString::fromStdString(Field.Name));
    Child->setText(BitsColumn, BitRange(Field.High, Field.Low));
    Child->setText(ValueColumn, FieldBits(Field.Value, Field.High - Field.Low + 1));
    Child->setText(MeaningColumn, QString::fromStdString(Field.Meaning));
    // One changed bit marks the whole field: mask 0x04 marks a volume in bits 4..0.
    const bool Changed = (Shown.Changed & codec_fields::FieldMask(Field)) != 0;
    if (Changed) {
      Child->setText(ChangedColumn, "changed");
      QFont Bold = font();
      Bold.setBold(true);
      for (int Column = 0; Column < ColumnCount; ++Column) Child->setFont(Column, Bold);
    }
  }
  Item->setExpanded(Expanded);
}
