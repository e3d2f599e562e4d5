#include "desktop/resource_icon_engine.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <algorithm>

TResourceIconEngine::TResourceIconEngine(QMap<int, QString> Images) : FImages(std::move(Images)) {}

namespace {

// The PNG image in Bytes, read by Qt's own PNG reader. Left to guess the
// format, a reader first loads every image format plugin installed (GIF,
// JPEG, ICO, ...) to ask whether it reads PNG: a few hundred kB of libraries
// mapped for good, for a format that Qt reads itself.
QPixmap DecodePng(QByteArray Bytes) {
  QBuffer buffer(&Bytes);
  QImageReader reader(&buffer, "png");
  reader.setAutoDetectImageFormat(false);
  return QPixmap::fromImage(reader.read());
}

}  // namespace

int TResourceIconEngine::SideFor(const QSize& Size) const {
  if (FImages.isEmpty()) return 0;
  const int wanted = std::max(Size.width(), Size.height());
  const auto at = FImages.lowerBound(wanted);
  // With sides 16, 32 and 64, a wanted 24 gives 32, and a wanted 100 falls back to 64.
  return at != FImages.end() ? at.key() : FImages.lastKey();
}

QPixmap TResourceIconEngine::pixmap(const QSize& Size, QIcon::Mode, QIcon::State) {
  const int side = SideFor(Size);
  if (side == 0 || Size.isEmpty()) return {};
  auto read = FRead.find(side);
  if (read == FRead.end()) {
    QFile file(FImages.value(side));
    read = FRead.insert(side, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
  }
  const QPixmap image = DecodePng(read.value());
  if (image.isNull() || (image.width() <= Size.width() && image.height() <= Size.height())) return image;
  return image.scaled(Size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

void TResourceIconEngine::paint(QPainter* Painter, const QRect& Rect, QIcon::Mode Mode, QIcon::State State) {
  const QPixmap image = pixmap(Rect.size(), Mode, State);
  if (image.isNull()) return;
  QRect target(QPoint(), image.size());
  target.moveCenter(Rect.center());
  Painter->drawPixmap(target, image);
}

QSize TResourceIconEngine::actualSize(const QSize& Size, QIcon::Mode, QIcon::State) {
  // With a largest side of 64, 100 x 80 gives 64 and 48 x 20 gives 20.
  const int side = std::min({SideFor(Size), Size.width(), Size.height()});
  return side > 0 ? QSize(side, side) : QSize();
}

QList<QSize> TResourceIconEngine::availableSizes(QIcon::Mode, QIcon::State) {
  QList<QSize> sizes;
  for (const int side : FImages.keys()) sizes.append(QSize(side, side));
  return sizes;
}

QIconEngine* TResourceIconEngine::clone() const { return new TResourceIconEngine(*this); }

QString TResourceIconEngine::key() const { return QStringLiteral("TResourceIconEngine"); }

bool TResourceIconEngine::isNull() { return FImages.isEmpty(); }
