// One refresh of a read-only QTableWidget of the board's window: fills its
// rows' cells and marks the row that changed last (bold, with the tool tip
// "changed last"). The board's tables size their columns to their contents,
// and Qt measures every cell of such a table again at each change of any
// cell's text or font, which at the line's rate was most of the board's time;
// so while a refresh changes cells the columns keep their widths, and they
// are sized to their contents once when the refresh ends, and the row to
// mark is marked then, once. A refresh that changes nothing measures nothing.
// Qt Widgets.
#pragma once

#include <QStringList>

class QTableWidget;

class TTableRefresh {
public:
  explicit TTableRefresh(QTableWidget* Table);
  // Sizes the columns to their contents, when any cell changed.
  ~TTableRefresh();
  TTableRefresh(const TTableRefresh&) = delete;
  TTableRefresh& operator=(const TTableRefresh&) = delete;

  // Fills Row's cells; true when a cell that had a text got another one
  // (a first fill is no change).
  bool SetRow(int Row, const QStringList& Cells);
  // Row is to be marked as the one that changed last, and no other; of the
  // rows given during a refresh, the last one is marked.
  void MarkRow(int Row) { FMarked = Row; }

private:
  // Before the first change: the columns keep their widths from here on.
  void Hold();
  void Mark(int Row);

  QTableWidget* FTable;
  bool FHeld = false;
  int FMarked = -1;
};
