#pragma once

#include <QImage>
#include <QString>

namespace quellix {

// Finds a QR code in a picture (a camera frame or a file) and answers its
// text; empty when the picture holds none.
class QRCodeDecoder
{
public:
    QRCodeDecoder() = delete;

    static QString Decode(const QImage &image);
};

} // namespace quellix
