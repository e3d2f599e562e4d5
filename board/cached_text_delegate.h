// Draws the plain text cells of the board window's tables as Qt's own item
// delegate does, but lays out each text once. Qt's style lays out and shapes
// a cell's text several times for every paint and every size it is asked,
// and at the line's rate the window repaints dozens of cells five times a
// second, mostly with texts it has drawn before (gains, raw values). So the
// laid-out text of each (text, font) is kept, and a cell that fits its text
// on one line, left-aligned, is drawn from it: the item's background, then
// the kept line at the place Qt would draw it (a text too long for its cell
// cut short with "..." as Qt cuts it, and that kept too). Anything else (the
// cell with the keyboard focus, an icon or a check box, wrapped or
// right-to-left text) is drawn by Qt's delegate itself.
// Sizes (which the tables ask for to fit their columns) are kept the same
// way. At most MaxKept texts are kept; past that the store starts afresh.
// Qt Widgets.
#pragma once

#include <QFont>
#include <QHash>
#include <QString>
#include <QStyledItemDelegate>
#include <memory>

class QTextLayout;

class TCachedTextDelegate : public QStyledItemDelegate {
  Q_OBJECT

public:
  static constexpr int MaxKept = 4096;

  explicit TCachedTextDelegate(QObject* Parent = nullptr);
  ~TCachedTextDelegate() override;

  void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override;
  QSize sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const override;

  // The texts laid out and kept now (for tests).
  int KeptCount() const { return static_cast<int>(FLayouts.size()); }

private:
  // A text in a font; for a cut text also the room and how it is cut.
  struct TKey {
    QString Text;
    QFont Font;
    int Width = -1;
    int Mode = Qt::ElideNone;
    bool operator==(const TKey& Other) const {
      return Text == Other.Text && Font == Other.Font && Width == Other.Width && Mode == Other.Mode;
    }
  };
  friend size_t qHash(const TKey& Key, size_t Seed) { return qHashMulti(Seed, Key.Text, Key.Font, Key.Width, Key.Mode); }

  // Text laid out on one unbounded line in Font, kept.
  const QTextLayout& Layout(const QString& Text, const QFont& Font) const;
  // Text cut as Qt cuts it to fit Width in Font, kept.
  const QString& Elided(const QString& Text, const QFont& Font, int Width, Qt::TextElideMode Mode) const;

  mutable QHash<TKey, std::shared_ptr<QTextLayout>> FLayouts;
  mutable QHash<TKey, QString> FElided;
  mutable QHash<TKey, QSize> FSizes;
};
