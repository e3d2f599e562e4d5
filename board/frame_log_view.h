// The window's frame log: a table of the log's entries (time since the
// start, offset, the frame's first bytes in hex, what it did), with a check
// box per kind to filter them, "Follow" to keep the newest row in view (off,
// the view stays where the user scrolled; the log goes on), and a line for
// the entries that are no longer kept. Selecting a row tells its offset and
// length, for the hex view. The rows are read from the log only when they are
// drawn, so a long log costs what the screen shows. Qt Widgets.
#pragma once

#include <QAbstractTableModel>
#include <QWidget>
#include <array>
#include <deque>

#include "board/frame_log.h"

class QCheckBox;
class QLabel;
class QTableView;
class TValueLabel;

// The log's entries that pass the filters, as rows.
class TFrameLogModel : public QAbstractTableModel {
  Q_OBJECT

public:
  enum TColumn { TimeColumn, OffsetColumn, BytesColumn, TextColumn, ColumnCount };
  // Bytes shown of a frame; a longer one ends in "...".
  static constexpr std::size_t ShownBytes = 12;

  TFrameLogModel(const TFrameLog& Log, const TStreamBytes& Bytes, QObject* Parent = nullptr);
  // Brings the rows up to date with the log: the entries it let go leave,
  // the new ones that pass the filters come.
  void Update();
  void SetKindShown(TLogKind Kind, bool Shown);
  bool KindShown(TLogKind Kind) const { return FShown[static_cast<std::size_t>(Kind)]; }
  // The entry of Row; nullptr when the log no longer keeps it.
  const TLogEntry* EntryAt(int Row) const;

  int rowCount(const QModelIndex& Parent = {}) const override;
  int columnCount(const QModelIndex& Parent = {}) const override;
  QVariant data(const QModelIndex& Index, int Role) const override;
  QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override;

private:
  bool Passes(std::uint64_t Number) const;
  // Rebuilds every row (a filter changed).
  void Rebuild();

  const TFrameLog& FLog;
  const TStreamBytes& FBytes;
  std::array<bool, LogKindCount> FShown;
  std::deque<std::uint64_t> FRows;  // entry numbers, ascending
  std::uint64_t FSeen = 0;          // entries looked at so far
};

class TFrameLogView : public QWidget {
  Q_OBJECT

public:
  TFrameLogView(const TFrameLog& Log, const TStreamBytes& Bytes, QWidget* Parent = nullptr);
  // Shows what the log holds now.
  void Refresh();
  void SetFollowing(bool Following);
  bool Following() const;
  TFrameLogModel& Model() { return FModel; }
  QTableView* Table() const { return FTable; }

signals:
  // A row was selected: the entry's offset and length on the wire (0 for an error).
  void EntrySelected(quint64 Offset, quint64 Length);

private:
  const TFrameLog& FLog;
  TFrameLogModel FModel;
  QTableView* FTable;
  QCheckBox* FFollow;
  TValueLabel* FDropped;
};
