#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>

class QPainter;

namespace quellix {

// Picture handling for member, employee and shop pictures: loading with a
// fitted size, the three resize modes, thumbnails and JPEG data. Pictures are
// 32-bit QImages, with alpha when the source had it. Scaling is the fixed-
// point bilinear kind the stored thumbnails were made with, so pictures made
// here match the ones already in the shop's data.
class Tvx_ImageTools
{
public:
    Tvx_ImageTools() = delete;

    // By the last four characters of the name: ".bmp", ".png", ".jpg"
    // (".jpeg" and others give a null image); a size of 0 x 0 keeps the
    // picture's own; otherwise resized in mode 2 on white.
    static QImage LoadImageAsPng(const QString &fileName, int width, int height);
    // 1 stretch, 2 cover (centred, the side that sticks out cut), 3 contain
    // (centred on backColor).
    static void ResizePng(QImage &png, int width, int height, int mode, const QColor &backColor = Qt::white);
    // Draws unscaled when the sizes match, else through ScalePng.
    static void DrawPng(const QImage &png, QPainter &painter, const QRect &rect);
    // Fills target (already sized) from source, 15-bit fixed-point bilinear.
    static void ScalePng(const QImage &source, QImage &target);
    // (width / n) x (height / n), each pixel the average of an n x n block.
    static void ShrinkPngByFactor(const QImage &source, QImage &target, int n);
    // A thumbnail covering maxWidth x maxHeight.
    static QImage ShrinkPng(const QImage &png, int maxWidth, int maxHeight);
    // JPEG data of the picture; empty for a null picture.
    static QByteArray PngToJpeg(const QImage &png);
};

} // namespace quellix
