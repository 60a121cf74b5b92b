#include "app/gui/Uqrcode.h"

#include <qrencode.h>

#include <algorithm>
#include <memory>

namespace {

// Four modules of white on every side, as readers expect.
constexpr int kQuietZone = 4;

} // namespace

QImage QrCodeImage(const QString& text, int moduleSize)
{
    const QByteArray bytes = text.toUtf8();
    if (bytes.isEmpty() || moduleSize < 1)
        return QImage();
    // Byte mode keeps every character as typed; medium error correction still reads from a
    // creased or slightly smudged printout. Text beyond ASCII is announced as UTF-8 (ECI 26):
    // without it readers guess the character set, and some guess a Japanese one.
    const bool ascii = std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return uchar(c) < 0x80; });
    std::unique_ptr<QRinput, decltype(&QRinput_free)> input(QRinput_new2(0, QR_ECLEVEL_M), &QRinput_free);
    if (!input || (!ascii && QRinput_appendECIheader(input.get(), 26) != 0)
        || QRinput_append(input.get(), QR_MODE_8, int(bytes.size()), reinterpret_cast<const unsigned char*>(bytes.constData())) != 0)
        return QImage();
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(QRcode_encodeInput(input.get()), &QRcode_free);
    if (!code)
        return QImage();
    const int width = code->width;
    const int side = (width + 2 * kQuietZone) * moduleSize;
    QImage image(side, side, QImage::Format_Mono);
    image.setColor(0, qRgb(255, 255, 255));
    image.setColor(1, qRgb(0, 0, 0));
    image.fill(0);
    for (int y = 0; y < width; ++y) {
        for (int x = 0; x < width; ++x) {
            // The lowest bit of each module says whether it is dark.
            if (!(code->data[y * width + x] & 1))
                continue;
            for (int dy = 0; dy < moduleSize; ++dy) {
                for (int dx = 0; dx < moduleSize; ++dx)
                    image.setPixel((x + kQuietZone) * moduleSize + dx, (y + kQuietZone) * moduleSize + dy, 1);
            }
        }
    }
    return image;
}
