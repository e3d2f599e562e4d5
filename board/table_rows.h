// One refresh of a read-only QTableWidget of the board's window: sets its
// number of rows, fills their cells and marks the row that changed last
// (bold, with the tool tip "changed last"). The board's tables are as wide
// as their contents in every column but the last, which takes the room that
// is left. Qt would measure every cell again at each change of any cell's
// text or font, and repaint the header at each measurement, which at the
// line's rate was most of the board's time; so the columns are sized here
// instead, once when a refresh that changed something ends, with the same
// measure Qt takes (the widest of the cells shown and the heading), and only
// a column whose width changes is resized. A refresh that changes nothing
// measures nothing. Qt Widgets.
#pragma once

#include <QStringList>

class QTableWidget;

class TTableRefresh {
public:
  // Table is given RowCount rows (rows past it go, new ones are empty).
  TTableRefresh(QTableWidget* Table, int RowCount);
  // Marks the row and sizes the columns to their contents, when anything changed.
  ~TTableRefresh();
  TTableRefresh(const TTableRefresh&) = delete;
  TTableRefresh& operator=(const TTableRefresh&) = delete;

  // Table's columns are sized by its refreshes from now on, and to its
  // headings now (once, when the table is made with its headings).
  static void KeepColumnWidths(QTableWidget* Table);

  // Fills Row's cells; true when a cell that had a text got another one
  // (a first fill is no change).
  bool SetRow(int Row, const QStringList& Cells);
  // Row is to be marked as the one that changed last, and no other; of the
  // rows given during a refresh, the last one is marked.
  void MarkRow(int Row) { FMarked = Row; }

private:
  void Mark(int Row);
  // Each column of Table but the last as wide as its contents.
  static void FitColumns(QTableWidget* Table);

  QTableWidget* FTable;
  bool FChanged = false;
  int FMarked = -1;
};
