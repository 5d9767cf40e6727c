/*
 * Builds a fresh zbar scanner and image for each picture, feeds them its grey pixels and answers
 * the first symbol's text, so nothing is carried from one call to the next.
 */
#include "QRCodeDecoder.h"

#include <zbar.h>

#include <cstring>

namespace quellix {

QString QRCodeDecoder::Decode(const QImage &image)
{
    if (image.isNull())
        return QString();
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    const int width = grey.width();
    const int height = grey.height();
    // zbar wants the rows packed; a QImage pads each to 4 bytes.
    QByteArray packed(qsizetype(width) * height, Qt::Uninitialized);
    // At a width of 322, a QImage row takes 324 bytes but 322 here, hence the copy row by row.
    for (int y = 0; y < height; ++y)
        std::memcpy(packed.data() + qsizetype(y) * width, grey.constScanLine(y), size_t(width));

    zbar::zbar_image_scanner_t *scanner = zbar::zbar_image_scanner_create();
    // ZBAR_NONE addresses every symbology: all go off before QR goes on, so other bar codes are
    // ignored.
    zbar::zbar_image_scanner_set_config(scanner, zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 0);
    zbar::zbar_image_scanner_set_config(scanner, zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_ENABLE, 1);
    zbar::zbar_image_t *frame = zbar::zbar_image_create();
    zbar::zbar_image_set_format(frame, zbar_fourcc('Y', '8', '0', '0'));
    zbar::zbar_image_set_size(frame, unsigned(width), unsigned(height));
    // The null handler leaves the pixels owned by packed, which must outlive the scan.
    zbar::zbar_image_set_data(frame, packed.constData(), unsigned(packed.size()), nullptr);
    QString text;
    if (zbar::zbar_scan_image(scanner, frame) > 0) {
        const zbar::zbar_symbol_t *symbol = zbar::zbar_image_first_symbol(frame);
        if (symbol)
            text = QString::fromUtf8(zbar::zbar_symbol_get_data(symbol), int(zbar::zbar_symbol_get_data_length(symbol)));
    }
    zbar::zbar_image_destroy(frame);
    zbar::zbar_image_scanner_destroy(scanner);
    return text;
}

} // namespace quellix
