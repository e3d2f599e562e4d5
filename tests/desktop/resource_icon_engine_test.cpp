// The window icon's images: each drawn from the image of the nearest size
// at or above the one asked for (scaled down to fit), the largest when none
// is that large, read only when first asked for; a damaged image draws
// nothing and breaks nothing.
#include <QDir>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "desktop/resource_icon_engine.h"

namespace {

class ResourceIconEngineTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(FDir.isValid());
    for (const auto& [side, colour] : {std::pair{16, Qt::red}, std::pair{32, Qt::green}, std::pair{64, Qt::blue}})
      Write(side, colour);
  }
  // A square of Side pixels in Colour, as <side>.png.
  void Write(int Side, Qt::GlobalColor Colour) {
    QImage image(Side, Side, QImage::Format_ARGB32);
    image.fill(Colour);
    ASSERT_TRUE(image.save(Path(Side), "PNG"));
  }
  QString Path(int Side) const { return QDir(FDir.path()).filePath(QString::number(Side) + ".png"); }
  QIcon Icon() const { return QIcon(new TResourceIconEngine({{16, Path(16)}, {32, Path(32)}, {64, Path(64)}})); }
  static QColor Centre(const QPixmap& Pixmap) {
    const QImage image = Pixmap.toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
  }
  QTemporaryDir FDir;
};

TEST_F(ResourceIconEngineTest, EachSizeIsDrawnFromTheNearestImageAtOrAboveIt) {
  const QIcon icon = Icon();
  EXPECT_FALSE(icon.isNull());
  EXPECT_EQ(icon.availableSizes(), (QList<QSize>{{16, 16}, {32, 32}, {64, 64}}));
  struct TCase {
    int Asked;
    int Got;
    QColor Colour;
  };
  for (const TCase& c : {TCase{16, 16, Qt::red}, TCase{20, 20, Qt::green}, TCase{32, 32, Qt::green},
                         TCase{48, 48, Qt::blue}, TCase{64, 64, Qt::blue}, TCase{256, 64, Qt::blue},
                         TCase{8, 8, Qt::red}}) {
    const QPixmap pixmap = icon.pixmap(QSize(c.Asked, c.Asked));
    EXPECT_EQ(pixmap.size(), QSize(c.Got, c.Got)) << c.Asked;
    EXPECT_EQ(Centre(pixmap), c.Colour) << c.Asked;
    EXPECT_EQ(icon.actualSize(QSize(c.Asked, c.Asked)), QSize(c.Got, c.Got)) << c.Asked;
  }
}

TEST_F(ResourceIconEngineTest, AnImageIsReadWhenFirstAskedForAndKept) {
  const QIcon icon = Icon();
  // Changed after the icon was made, before it was drawn: the new image shows.
  Write(32, Qt::yellow);
  EXPECT_EQ(Centre(icon.pixmap(QSize(32, 32))), QColor(Qt::yellow));
  Write(32, Qt::black);
  EXPECT_EQ(Centre(icon.pixmap(QSize(32, 32))), QColor(Qt::yellow));
}

TEST_F(ResourceIconEngineTest, ADamagedImageDrawsNothing) {
  QFile damaged(Path(32));
  ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
  damaged.write("\x89PNG but no image");
  damaged.close();
  const QIcon icon = Icon();
  EXPECT_TRUE(icon.pixmap(QSize(32, 32)).isNull());
  QPixmap canvas(32, 32);
  canvas.fill(Qt::white);
  {
    QPainter painter(&canvas);
    icon.paint(&painter, QRect(0, 0, 32, 32));
  }
  EXPECT_EQ(Centre(canvas), QColor(Qt::white));
  EXPECT_EQ(Centre(icon.pixmap(QSize(64, 64))), QColor(Qt::blue));
}

TEST_F(ResourceIconEngineTest, PaintingCentresTheImageInTheRectangle) {
  const QIcon icon = Icon();
  QPixmap canvas(100, 40);
  canvas.fill(Qt::white);
  {
    QPainter painter(&canvas);
    icon.paint(&painter, QRect(0, 0, 100, 40));
  }
  const QImage image = canvas.toImage();
  EXPECT_EQ(image.pixelColor(50, 20), QColor(Qt::blue)) << "drawn from the 64 image, scaled to 40";
  EXPECT_EQ(image.pixelColor(5, 20), QColor(Qt::white)) << "left of the centred square";
}

}  // namespace
