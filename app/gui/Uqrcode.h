#pragma once
// A QR code of a text as a picture: black modules on white with the quiet zone phones need around
// it, each module a square of moduleSize pixels.

#include <QImage>
#include <QString>

// The text is encoded as UTF-8 bytes. A null image when the text does not fit in a QR code.
QImage QrCodeImage(const QString& text, int moduleSize);
