/*
 * Resamples, fits and converts QImage pictures on the CPU, with pixel loops of its own where sizes
 * change. Two resamplers do the work: ScalePng blends neighbouring pixels for an arbitrary target
 * size, and ShrinkPngByFactor averages whole blocks for an integer reduction. ResizePng places a
 * picture in a frame through DrawPng, which calls ScalePng when sizes differ; ShrinkPng chains
 * both resamplers. Loading goes through ResizePng when a size must be met. No state is kept
 * between calls, and null pictures come back null or leave the output untouched.
 */
#include "Tvx_ImageTools.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>

#include <cmath>

namespace quellix {
namespace {

// Both formats store 32 bits per pixel with straight, not premultiplied, alpha, which the loops
// below rely on when they read scan lines as QRgb.
QImage::Format formatFor(const QImage &img)
{
    return img.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32;
}

QImage normalised(const QImage &img)
{
    const QImage::Format f = formatFor(img);
    return img.format() == f ? img : img.convertToFormat(f);
}

} // namespace

// The caller sets the size by allocating `target`; its old pixels are overwritten. Positions are
// fixed-point with 32768 as one source pixel.
void Tvx_ImageTools::ScalePng(const QImage &sourceIn, QImage &target)
{
    if (sourceIn.isNull() || target.isNull())
        return;
    const QImage source = normalised(sourceIn);
    if (target.format() != QImage::Format_ARGB32 && target.format() != QImage::Format_RGB32)
        target = target.convertToFormat(formatFor(source));
    const bool alpha = source.hasAlphaChannel() && target.hasAlphaChannel();
    const int sw = source.width(), sh = source.height();
    const int tw = target.width(), th = target.height();
    // Dividing by tw keeps each position short of the last column. For 4 columns into 2 the step
    // is 3 * 32768 / 2 = 49152: x = 0 reads column 0, and x = 1 gives column 1 with remainder
    // 16384, an even mix of columns 1 and 2.
    const qint64 stepX = (qint64(sw - 1) * 32768) / tw;
    const qint64 stepY = (qint64(sh - 1) * 32768) / th;
    for (int y = 0; y < th; ++y) {
        const qint64 sy = y * stepY;
        const int rowA = int(sy / 32768);
        const int rowB = rowA >= sh - 1 ? rowA : rowA + 1;
        const qint64 fy = sy % 32768;
        const auto *lineA = reinterpret_cast<const QRgb *>(source.constScanLine(std::min(rowA, sh - 1)));
        const auto *lineB = reinterpret_cast<const QRgb *>(source.constScanLine(std::min(rowB, sh - 1)));
        auto *out = reinterpret_cast<QRgb *>(target.scanLine(y));
        for (int x = 0; x < tw; ++x) {
            const qint64 sx = x * stepX;
            const int colA = std::min(int(sx / 32768), sw - 1);
            // A one-pixel-wide source has no second column to blend with.
            const int colB = std::min(colA + 1, sw - 1);
            const qint64 fx = sx % 32768;
            // The other two weights are found by subtraction, so rounding cannot stop the four
            // from adding up to exactly 32768; a flat colour stays unchanged and no channel passes
            // 255.
            const qint64 wAB = fx * (32768 - fy) / 32768;
            const qint64 wBB = fx * fy / 32768;
            const qint64 wBA = fy - wBB;
            const qint64 wAA = 32768 - fy - wAB;
            const QRgb pAA = lineA[colA], pAB = lineA[colB], pBA = lineB[colA], pBB = lineB[colB];
            auto mix = [&](int (*ch)(QRgb)) {
                return int((ch(pAA) * wAA + ch(pAB) * wAB + ch(pBA) * wBA + ch(pBB) * wBB) / 32768);
            };
            const int r = mix(qRed), g = mix(qGreen), b = mix(qBlue);
            const int a = alpha ? mix(qAlpha) : 255;
            out[x] = qRgba(r, g, b, a);
        }
    }
}

void Tvx_ImageTools::DrawPng(const QImage &png, QPainter &painter, const QRect &rect)
{
    if (png.isNull() || rect.isEmpty())
        return;
    // This is more than a shortcut: ScalePng blends neighbours even at equal size, so an exact fit
    // must bypass it to stay sharp.
    if (png.size() == rect.size()) {
        painter.drawImage(rect.topLeft(), png);
        return;
    }
    QImage scaled(rect.size(), formatFor(png));
    ScalePng(png, scaled);
    painter.drawImage(rect.topLeft(), scaled);
}

void Tvx_ImageTools::ResizePng(QImage &png, int width, int height, int mode, const QColor &backColor)
{
    if (png.isNull() || width <= 0 || height <= 0)
        return;
    const int w = png.width(), h = png.height();
    QImage frame(width, height, formatFor(png));
    QRect rect(0, 0, width, height);
    // Mode 2 fills the frame and crops the overflow evenly: 100x50 into 50x50 gives dw = 100 and x
    // = -25, losing 25 columns on each side.
    if (mode == 2) {
        // Width / w > Height / h, by cross-multiplication.
        if (qint64(width) * h > qint64(height) * w) {
            const int dh = int(qint64(width) * h / w);
            rect = QRect(0, (height - dh) / 2, width, dh);
        } else {
            const int dw = int(qint64(height) * w / h);
            rect = QRect((width - dw) / 2, 0, dw, height);
        }
        frame.fill(backColor);
    } else if (mode == 3) {
        // Mode 3 shows the whole picture with bands of backColor: 100x50 into 50x50 gives dh = 25
        // and y = 12.
        if (qint64(width) * h >= qint64(height) * w) {
            const int dw = int(qint64(height) * w / h);
            rect = QRect((width - dw) / 2, 0, dw, height);
        } else {
            const int dh = int(qint64(width) * h / w);
            rect = QRect(0, (height - dh) / 2, width, dh);
        }
        frame.fill(backColor);
    } else {
        // Other modes stretch to the full frame without keeping proportions.
        frame.fill(png.hasAlphaChannel() ? QColor(Qt::transparent) : backColor);
    }
    {
        // In mode 1 Source copies the alpha values as they are instead of blending them. The block
        // ends the painter before the frame is assigned to `png`.
        QPainter p(&frame);
        p.setCompositionMode(png.hasAlphaChannel() && mode == 1 ? QPainter::CompositionMode_Source
                                                                 : QPainter::CompositionMode_SourceOver);
        DrawPng(png, p, rect);
    }
    png = frame;
}

void Tvx_ImageTools::ShrinkPngByFactor(const QImage &sourceIn, QImage &target, int n)
{
    if (sourceIn.isNull() || n < 1)
        return;
    const QImage source = normalised(sourceIn);
    // Leftover pixels at the right and bottom are dropped: width 10 with n = 3 gives 3 columns and
    // ignores the tenth. An n larger than either side yields a null image.
    const int tw = source.width() / n, th = source.height() / n;
    target = QImage(std::max(tw, 0), std::max(th, 0), source.format());
    const bool alpha = source.hasAlphaChannel();
    const int cells = n * n;
    for (int y = 0; y < th; ++y) {
        auto *out = reinterpret_cast<QRgb *>(target.scanLine(y));
        for (int x = 0; x < tw; ++x) {
            int r = 0, g = 0, b = 0, a = 0;
            for (int dy = 0; dy < n; ++dy) {
                const auto *line = reinterpret_cast<const QRgb *>(source.constScanLine(y * n + dy));
                for (int dx = 0; dx < n; ++dx) {
                    const QRgb p = line[x * n + dx];
                    r += qRed(p);
                    g += qGreen(p);
                    b += qBlue(p);
                    a += qAlpha(p);
                }
            }
            out[x] = qRgba(r / cells, g / cells, b / cells, alpha ? a / cells : 255);
        }
    }
}

QImage Tvx_ImageTools::ShrinkPng(const QImage &png, int maxWidth, int maxHeight)
{
    if (png.isNull() || maxWidth <= 0 || maxHeight <= 0)
        return QImage();
    const int w = png.width(), h = png.height();
    // The smaller ratio makes the result cover the box, so one side may exceed its limit: 1000x500
    // for 100x100 gives q = 5 and 200x100.
    const double q = std::min(double(w) / maxWidth, double(h) / maxHeight);
    const int tw = int(std::trunc(w / q));
    const int th = int(std::trunc(h / q));
    // Rounding up lets ScalePng go to a slightly larger size that divides evenly: 250x250 for
    // 100x100 has q = 2.5 and n = 3, so it becomes 300x300 and then averages down to 100x100.
    const int n = std::max(1, int(std::ceil(q)));
    QImage source = normalised(png);
    if (n * tw != maxWidth && n * th != maxHeight) {
        QImage scaled(n * tw, n * th, source.format());
        ScalePng(source, scaled);
        source = scaled;
    }
    QImage out;
    ShrinkPngByFactor(source, out, n);
    return out;
}

QImage Tvx_ImageTools::LoadImageAsPng(const QString &fileName, int width, int height)
{
    // The type is chosen from the last four characters, ignoring case; anything else, ".jpeg"
    // included, returns a null image.
    const QString kind = fileName.right(4).toLower();
    if (kind == QLatin1String(".bmp") || kind == QLatin1String(".png")) {
        QImage img(fileName, kind == QLatin1String(".bmp") ? "BMP" : "PNG");
        if (img.isNull())
            return QImage();
        img = normalised(img);
        if ((width != 0 || height != 0) && img.size() != QSize(width, height))
            ResizePng(img, width, height, 2, Qt::white);
        return img;
    }
    if (kind == QLatin1String(".jpg")) {
        QImage img(fileName, "JPG");
        if (img.isNull())
            return QImage();
        if (width == 0 || height == 0) {
            width = img.width();
            height = img.height();
        }
        img = img.convertToFormat(QImage::Format_RGB32);
        ResizePng(img, width, height, 2, Qt::white);
        return img;
    }
    return QImage();
}

QByteArray Tvx_ImageTools::PngToJpeg(const QImage &png)
{
    if (png.isNull())
        return QByteArray();
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    // JPEG has no alpha channel, so transparent areas are flattened onto white first.
    QImage flat(png.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    {
        QPainter p(&flat);
        p.drawImage(0, 0, png);
    }
    QImageWriter writer(&buffer, "JPG");
    writer.write(flat);
    return out;
}

} // namespace quellix
