// The page's address as a QR code, for a phone's camera, where the system
// has a QR library (libqrencode on Linux; without it there is no code and the
// dialog shows the address alone).
#pragma once

#include <QImage>
#include <QString>

// True when this build can draw QR codes.
bool RemoteQrAvailable();
// Text as a QR code (error correction M), each module Scale pixels, with
// the quiet zone of four modules around it; a null image without a QR
// library or when Text does not fit a code.
QImage RemoteQrImage(const QString& Text, int Scale);
