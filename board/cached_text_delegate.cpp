/*
 * Paints and measures cells that hold one line of plain, left-aligned text from three stores of
 * earlier work, and hands other cells to Qt's delegate. Painting and measuring both fill a copy of
 * the style option from the model index, test it, then look up by text and font. A text too wide
 * for its cell is cut first, and the cut text is laid out and kept beside the whole ones. Each
 * store is emptied on its own when it is full, so a layout or cut text returned by one lookup may
 * be gone after the next miss.
 */
#include "board/cached_text_delegate.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>
#include <QWidget>

namespace {

// The options under which a cell is nothing but one line of left-aligned
// text on its background, which is all that the kept layouts draw.
bool PlainText(const QStyleOptionViewItem& Option) {
  constexpr auto Others = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration |
                          QStyleOptionViewItem::WrapText;
  // A line break in either form is refused because Layout makes a single line and would lose the
  // rest.
  return (Option.features & Others) == 0 && Option.direction == Qt::LeftToRight &&
         (Option.displayAlignment & Qt::AlignHorizontal_Mask) == Qt::AlignLeft &&
         !(Option.state & (QStyle::State_HasFocus | QStyle::State_Editing)) && !Option.text.contains(QChar::LineSeparator) &&
         !Option.text.contains(QLatin1Char('\n'));
}

QStyle* StyleOf(const QStyleOptionViewItem& Option) {
  return Option.widget ? Option.widget->style() : QApplication::style();
}

}  // namespace

TCachedTextDelegate::TCachedTextDelegate(QObject* Parent) : QStyledItemDelegate(Parent) {}

TCachedTextDelegate::~TCachedTextDelegate() = default;

const QTextLayout& TCachedTextDelegate::Layout(const QString& Text, const QFont& Font) const {
  TKey Key{Text, Font};
  auto Found = FLayouts.find(Key);
  if (Found != FLayouts.end()) return **Found;
  // Emptying before the insert keeps the new layout valid on return, but destroys those that
  // earlier calls returned.
  if (FLayouts.size() >= MaxKept) FLayouts.clear();
  auto Made = std::make_shared<QTextLayout>(Text, Font);
  QTextOption Option;
  // ManualWrap breaks only at explicit line breaks, so the single line takes the whole text,
  // however long.
  Option.setWrapMode(QTextOption::ManualWrap);
  Made->setTextOption(Option);
  Made->beginLayout();
  QTextLine Line = Made->createLine();
  if (Line.isValid()) Line.setPosition(QPointF(0, 0));
  Made->endLayout();
  return **FLayouts.insert(std::move(Key), std::move(Made));
}

const QString& TCachedTextDelegate::Elided(const QString& Text, const QFont& Font, int Width, Qt::TextElideMode Mode) const {
  // Width and Mode are part of the key: one text cut for 80 and for 120 pixels needs two entries.
  TKey Key{Text, Font, Width, Mode};
  auto Found = FElided.find(Key);
  if (Found != FElided.end()) return *Found;
  if (FElided.size() >= MaxKept) FElided.clear();
  return *FElided.insert(std::move(Key), QFontMetrics(Font).elidedText(Text, Mode, Width));
}

void TCachedTextDelegate::paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const {
  QStyleOptionViewItem Cell = Option;
  initStyleOption(&Cell, Index);
  if (!PlainText(Cell) || Cell.text.isEmpty()) {
    // Option is passed on unfilled, as Qt's paint fills its own copy from Index.
    QStyledItemDelegate::paint(Painter, Option, Index);
    return;
  }
  const QTextLayout& Text = Layout(Cell.text, Cell.font);
  const QTextLine Line = Text.lineAt(0);
  const QWidget* Widget = Cell.widget;
  QStyle* Style = StyleOf(Cell);
  const int Margin = Style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, Widget) + 1;
  // With a Margin of 3, a text 40.2 wide asks for 41 + 6 = 47.
  const QSize TextSize(qCeil(Line.naturalTextWidth()) + 2 * Margin, qCeil(Line.height()));
  // Where the style puts the text: the whole cell, or (where only the text
  // shows as selected) the text's own size within it.
  const QRect TextRect = Cell.showDecorationSelected
                             ? Cell.rect
                             : QStyle::alignedRect(Cell.direction, Cell.displayAlignment,
                                                   TextSize.boundedTo(Cell.rect.size()), Cell.rect);
  const QRect Inner = TextRect.adjusted(Margin, 0, -Margin, 0);
  Painter->save();
  Painter->setClipRect(Cell.rect);
  Style->drawPrimitive(QStyle::PE_PanelItemViewItem, &Cell, Painter, Widget);
  QPalette::ColorGroup Group = Cell.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
  if (Group == QPalette::Normal && !(Cell.state & QStyle::State_Active)) Group = QPalette::Inactive;
  Painter->setPen(Cell.palette.color(Group, Cell.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
  // The line as wide as the text's room, as the style lays it out.
  const QSize Bounds(Inner.width(), qRound(Line.height()));
  const QPoint Position = QStyle::alignedRect(Cell.direction, Cell.displayAlignment, Bounds, Inner).topLeft();
  // Laying out the cut text may empty FLayouts and destroy Text with it, so Line must not be used
  // after that call.
  if (Line.naturalTextWidth() > Inner.width())
    Layout(Elided(Cell.text, Cell.font, Inner.width(), Cell.textElideMode), Cell.font).lineAt(0).draw(Painter, Position);
  else
    Line.draw(Painter, Position);
  Painter->restore();
}

QSize TCachedTextDelegate::sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const {
  // A size given by the model does not follow from text and font, so it must not enter FSizes,
  // where other cells would find it.
  if (Index.data(Qt::SizeHintRole).isValid()) return QStyledItemDelegate::sizeHint(Option, Index);
  QStyleOptionViewItem Cell = Option;
  initStyleOption(&Cell, Index);
  if (!PlainText(Cell)) return QStyledItemDelegate::sizeHint(Option, Index);
  TKey Key{Cell.text, Cell.font};
  const auto Found = FSizes.constFind(Key);
  if (Found != FSizes.constEnd()) return *Found;
  if (FSizes.size() >= MaxKept) FSizes.clear();
  const QSize Size = QStyledItemDelegate::sizeHint(Option, Index);
  FSizes.insert(std::move(Key), Size);
  return Size;
}
