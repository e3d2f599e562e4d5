// An icon made of square PNG images of known sizes that are read only when one
// is drawn. QIcon::addFile reads every image at once, and each read probes
// (and loads) every image format plugin installed: at a program's start-up
// that was over a megabyte of memory, and CPU time, for a window icon that
// the desktop may ask for later at one or two sizes, or never. An image read
// is kept as its file's bytes and decoded each time it is asked for: the X
// server is given every size once per window, and the decoded images (400 kB
// for all ten) would otherwise stay in memory for nothing.
#pragma once

#include <QByteArray>
#include <QIconEngine>
#include <QMap>
#include <QPixmap>
#include <QString>

class TResourceIconEngine : public QIconEngine {
public:
  // Images: each image's file by its side in pixels.
  explicit TResourceIconEngine(QMap<int, QString> Images);

  // The smallest image at least as large as Size, else the largest, scaled
  // down to fit Size; a null pixmap when the image cannot be read.
  QPixmap pixmap(const QSize& Size, QIcon::Mode Mode, QIcon::State State) override;
  void paint(QPainter* Painter, const QRect& Rect, QIcon::Mode Mode, QIcon::State State) override;
  QSize actualSize(const QSize& Size, QIcon::Mode Mode, QIcon::State State) override;
  // Every image's size, without reading any.
  QList<QSize> availableSizes(QIcon::Mode Mode, QIcon::State State) override;
  QIconEngine* clone() const override;
  QString key() const override;
  bool isNull() override;

private:
  // The side of the image that Size is drawn from; 0 when there is none.
  int SideFor(const QSize& Size) const;

  QMap<int, QString> FImages;
  QMap<int, QByteArray> FRead;  // the files read so far, as read
};
