// One codec's registers as named bit fields: a row per register written
// (its bits and value), and under it a row per field with its bits, value
// and meaning (codec_fields). The bits that the register's last change
// turned over (as the board model saw it) are marked: their fields are in
// bold and say "changed", and the register's row names them. Only registers
// whose value or change moved are drawn again. Qt Widgets.
#pragma once

#include <QTreeWidget>
#include <map>

class TCodecBitsView : public QTreeWidget {
  Q_OBJECT

public:
  enum TColumn { NameColumn, BitsColumn, ValueColumn, MeaningColumn, ChangedColumn, ColumnCount };

  explicit TCodecBitsView(const QString& Name, QWidget* Parent = nullptr);
  // Shows Registers (register number to value) as they are now, and
  // ChangedBits (by register number) the bits of each one's last change.
  void Refresh(const std::map<int, int>& Registers, const int* ChangedBits);
  // The bits of Register marked as changed last; 0 before a change.
  int ChangedBits(int Register) const;

private:
  struct TShown {
    int Value = 0;
    int Changed = 0;
    QTreeWidgetItem* Item = nullptr;
  };
  void Fill(int Register, TShown& Shown);

  std::map<int, TShown> FShown;
  bool FSized = false;  // the columns fitted to the first rows
};
