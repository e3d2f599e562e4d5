/*
 * Draws a text as a QR code image through libqrencode, or gives a null image when built without
 * it.
 */
#include "remote/remote_qr.h"

#include <QPainter>

#if defined(VELQUOR_HAVE_QRENCODE)
#include <qrencode.h>
#endif

namespace {
constexpr int kQuietModules = 4;
}

bool RemoteQrAvailable() {
#if defined(VELQUOR_HAVE_QRENCODE)
  return true;
#else
  return false;
#endif
}

QImage RemoteQrImage(const QString& Text, int Scale) {
#if defined(VELQUOR_HAVE_QRENCODE)
  const QByteArray bytes = Text.toUtf8();
  // Version 0 lets the library pick the smallest code that fits; the last 1 keeps upper and lower
  // case apart.
  QRcode* code = QRcode_encodeString(bytes.constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1);
  if (code == nullptr) return {};
  // The margin counts on both sides: 25 modules at Scale 4 give (25 + 8) * 4 = 132 pixels.
  const int side = (code->width + 2 * kQuietModules) * Scale;
  QImage image(side, side, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  for (int y = 0; y < code->width; ++y) {
    for (int x = 0; x < code->width; ++x) {
      // Bit 0 of each module's byte: dark.
      if ((code->data[y * code->width + x] & 1) != 0) {
        painter.fillRect((x + kQuietModules) * Scale, (y + kQuietModules) * Scale, Scale, Scale, Qt::black);
      }
    }
  }
  painter.end();
  QRcode_free(code);
  return image;
#else
  (void)Text;
  (void)Scale;
  return {};
#endif
}
