// One codec's registers as named bit fields: a row per register written
// (its bits and value), and under it a row per field with its bits, value
// and meaning (codec_fields). The bits that the register's last change
// turned over are marked: their fields are in bold and say "changed", and
// the register's row names them. Only registers whose value changed are
// drawn again. Qt Widgets.
#pragma once

#include <QTreeWidget>
#include <map>

class TCodecBitsView : public QTreeWidget {
  Q_OBJECT

public:
  enum TColumn { NameColumn, BitsColumn, ValueColumn, MeaningColumn, ChangedColumn, ColumnCount };

  explicit TCodecBitsView(const QString& Name, QWidget* Parent = nullptr);
  // Shows Registers (register number to value) as they are now.
  void Refresh(const std::map<int, int>& Registers);
  // The bits of Register that its last change turned over; 0 before a change.
  int ChangedBits(int Register) const;
  // Forgets what was shown (the board's state was started afresh).
  void Reset();

private:
  struct TShown {
    int Value = 0;
    int Changed = 0;
    QTreeWidgetItem* Item = nullptr;
  };
  void Fill(int Register, TShown& Shown);

  std::map<int, TShown> FShown;
};
