/*
 * Lays a bill's HTML out as a text document at the device's own resolution and paints it once per
 * copy. Print picks the device and hands over to Paint, which loads the text, lays it out between
 * the margins, derives the page height, sets the page and then paints. On a roll the page height
 * comes from the finished layout, so these steps cannot be swapped. Failures leave as an Exception
 * worded by PrinterFault.
 */
#include "sale/print/ReceiptRoll.h"

#include "core/tools/Exceptions.h"

#include <QAbstractTextDocumentLayout>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextDocument>

namespace quellix {

QString ReceiptRoll::PrinterFault(const QString &cause)
{
    return QStringLiteral("打印机有问题：") + cause;
}

void ReceiptRoll::Print(const QString &html, QPagedPaintDevice *device, const Layout &layout, int copies)
{
    if (device) {
        Paint(html, *device, layout, copies);
        return;
    }
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        throw Exception(PrinterFault(QStringLiteral("未设置默认打印机")));
    QPrinter printer(info, QPrinter::HighResolution);
    Paint(html, printer, layout, copies);
}

void ReceiptRoll::Paint(const QString &html, QPagedPaintDevice &device, const Layout &layout, int copies)
{
    // The receipt printers' own font first; elsewhere the CJK font the
    // system has, so Chinese never falls back to empty boxes.
    QFont font;
    font.setFamilies({QStringLiteral("SimSun"), QStringLiteral("宋体"), QStringLiteral("WenQuanYi Micro Hei"),
                      QStringLiteral("Noto Sans CJK SC")});
    font.setPointSizeF(layout.fontPoints);

    // The style sheet must be set before setHtml, because it does not reach content already
    // loaded. The document's own margin is zero since the page layout brings the margins.
    QTextDocument doc;
    doc.setDefaultFont(font);
    doc.setDocumentMargin(0);
    // One printed line per paragraph: a roll has no room for spacing.
    doc.setDefaultStyleSheet(QStringLiteral("p { margin-top: 0; margin-bottom: 0; } hr { margin: 0; }"));
    QString body = html;
    for (int i = 0; i < layout.emptyRows; ++i)
        body += QStringLiteral("<p>&nbsp;</p>");
    doc.setHtml(body);
    // Laid out on the device itself so point sizes follow its resolution.
    doc.documentLayout()->setPaintDevice(&device);
    const double dpi = device.logicalDpiX() > 0 ? device.logicalDpiX() : 72;
    const QMarginsF &m = layout.marginsMm;
    const double textWidthMm = qMax(10.0, layout.widthMm - m.left() - m.right());
    // Millimetres to device dots: the default 56 mm less 2 mm on each side leaves 52 mm, which is
    // 520 dots at 254 dpi.
    const double textWidth = textWidthMm / 25.4 * dpi;
    const bool sheets = layout.sheetHeightMm > 0;
    double sliceHeight = 0;
    if (sheets) {
        // Laid out in page-high pieces, so no line is cut by a page's end.
        sliceHeight = qMax(10.0, layout.sheetHeightMm - m.top() - m.bottom()) / 25.4 * dpi;
        doc.setPageSize(QSizeF(textWidth, sliceHeight));
    } else {
        doc.setTextWidth(textWidth);
        sliceHeight = doc.size().height() + 1;
    }
    // A roll's page is the laid-out text turned back into millimetres, plus both margins and 1 mm
    // to spare.
    const double heightMm = sheets ? layout.sheetHeightMm : doc.size().height() / dpi * 25.4 + m.top() + m.bottom() + 1;

    const QPageSize size(QSizeF(layout.widthMm, heightMm), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    if (!device.setPageLayout(QPageLayout(size, QPageLayout::Portrait, m, QPageLayout::Millimeter)))
        throw Exception(PrinterFault(QStringLiteral("纸张大小无法设置")));

    QPainter painter;
    if (!painter.begin(&device))
        throw Exception(PrinterFault(QStringLiteral("无法开始打印")));
    const int slices = sheets ? qMax(1, doc.pageCount()) : 1;
    bool first = true;
    for (int copy = 0; copy < qMax(1, copies); ++copy) {
        for (int slice = 0; slice < slices; ++slice) {
            // The painter already stands on a first page after begin(), so a new one is needed
            // only from the second slice or copy on.
            if (!first && !device.newPage()) {
                painter.end();
                throw Exception(PrinterFault(QStringLiteral("无法开始新的一页")));
            }
            first = false;
            painter.save();
            // Moves the slice's top to the page's top: with slices of 96 mm, slice 2 starts 192 mm
            // down the document.
            painter.translate(0, -slice * sliceHeight);
            doc.drawContents(&painter, QRectF(0, slice * sliceHeight, textWidth, sliceHeight));
            painter.restore();
        }
    }
    if (!painter.end())
        throw Exception(PrinterFault(QStringLiteral("无法完成打印")));
}

} // namespace quellix
