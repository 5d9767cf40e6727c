/*
 * Reads a table view into plain texts and flags, then writes them as HTML or paints them on a
 * printer. SheetOf is the single reader of the view; Html and PrintSheet work from its result
 * alone. PrintSheet settles every measure before it opens the painter: column widths first, then
 * the page orientation, the split across and the split down, because the number of pages stands on
 * each of them. The two splits are independent, and each block of rows is printed once for every
 * group of columns.
 */
#include "GridPrint.h"

#include <QAbstractItemModel>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QStyledItemDelegate>
#include <QTableView>

#include <algorithm>

namespace quellix {

// The dialog asks for the pages again whenever its page settings change, so the paint function
// must be able to run more than once. It is held by reference, which is enough because exec()
// returns only after the dialog has closed.
std::function<void(QWidget *, const std::function<void(QPrinter &)> &)> GridPrint::ShowPreview =
    [](QWidget *parent, const std::function<void(QPrinter &)> &paint) {
        QPrintPreviewDialog dialog(parent);
        dialog.setWindowTitle(QStringLiteral("预览"));
        QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&paint](QPrinter *p) { paint(*p); });
        dialog.exec();
    };

// The dialog works on the caller's own printer, so the choices are already in it on return; false
// means the user cancelled and nothing should be printed.
std::function<bool(QWidget *, QPrinter &)> GridPrint::ChoosePrinter = [](QWidget *parent, QPrinter &printer) {
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
};

namespace {

// Walks the header by visual position but returns logical indexes, which is what the model is
// asked with. When the third column was dragged to the front of three, the result is 2, 0, 1.
QList<int> shownColumns(const QTableView *grid)
{
    QList<int> columns;
    const QHeaderView *header = grid->horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!grid->isColumnHidden(logical))
            columns << logical;
    }
    return columns;
}

// A cell the reader takes in at once: an amount, a count, a percentage, a
// date or a time. Such a cell is never broken over two lines.
bool isFigure(const QString &text)
{
    // Compiled once and kept. The three alternatives are a number, a date with an optional time,
    // and a time: "-1,234.50", "12%", "2024-01-31 08:30" and "8:05" match, while "12 kg" and an
    // empty text do not.
    static const QRegularExpression figure(QStringLiteral(
        R"(^[-+]?[¥$]?[-+]?[\d,]*\.?\d+%?$|^\d{2,4}[-/.]\d{1,2}([-/.]\d{1,2})?([ T]\d{1,2}:\d{2}(:\d{2})?)?$|^\d{1,2}:\d{2}(:\d{2})?$)"));
    return figure.match(text.trimmed()).hasMatch();
}

QString cellText(const QTableView *grid, const QModelIndex &index)
{
    // The sources are tried in order: a check state counts only where the cell has no text, then
    // the column's own delegate formats the value, and last the value's plain text is taken. A
    // partly checked box prints as empty.
    const QVariant value = index.data(Qt::DisplayRole);
    // A tick box prints as the tick the lists write for yes.
    if (const QVariant check = index.data(Qt::CheckStateRole); check.isValid() && value.toString().isEmpty())
        return check.toInt() == Qt::Checked ? QStringLiteral("√") : QString();
    // A column drawn through its own delegate prints what it shows.
    if (auto *delegate = qobject_cast<QStyledItemDelegate *>(grid->itemDelegateForColumn(index.column())))
        return delegate->displayText(value, grid->locale());
    return value.toString();
}

// The printable lengths, in the printer's pixels.
struct Metrics
{
    // The font is measured on the printer, not the screen, so widths agree with what is painted
    // there. The pad is 0.8 mm turned into dots: at 300 dots per inch, 300 * 0.8 / 25.4 is about
    // 9.4.
    Metrics(QPrinter &printer, const QFont &font)
        : body(font, &printer), pad(printer.resolution() * 0.8 / 25.4)
    {
    }
    QFontMetricsF body;
    double pad;
};

double lineWidth(const QFontMetricsF &fm, const QString &text)
{
    // Column titles may hold a line break, so each line is measured alone and the widest counts;
    // an empty text has width 0.
    double width = 0;
    for (const QString &line : text.split(QLatin1Char('\n')))
        width = std::max(width, fm.horizontalAdvance(line));
    return width;
}

} // namespace

// A missing grid or model gives a sheet without titles or rows. Otherwise rows, right and bold
// grow together, one entry per printed row, and PrintSheet indexes them side by side. Columns
// follow their visual order, rows the order of the model.
GridPrint::Sheet GridPrint::SheetOf(const QTableView *grid, const QStringList &footer, int leadingColumns)
{
    Sheet sheet;
    sheet.leadingColumns = leadingColumns;
    if (!grid || !grid->model())
        return sheet;
    const QAbstractItemModel *model = grid->model();
    const QList<int> columns = shownColumns(grid);
    for (int c : columns)
        sheet.titles << model->headerData(c, Qt::Horizontal).toString();
    for (int r = 0; r < model->rowCount(); ++r) {
        if (grid->isRowHidden(r))
            continue;
        QStringList row;
        QList<bool> right;
        bool bold = false;
        for (int c : columns) {
            const QModelIndex index = model->index(r, c);
            row << cellText(grid, index);
            const QVariant align = index.data(Qt::TextAlignmentRole);
            // Only a cell whose model asks for right alignment stands right; a centred cell or one
            // without an alignment prints left.
            right << (align.isValid() && (Qt::Alignment(align.toInt()) & Qt::AlignRight));
            const QVariant font = index.data(Qt::FontRole);
            // Boldness is kept per row, so a single bold cell among the shown columns makes the
            // whole row bold.
            bold = bold || (font.isValid() && font.value<QFont>().bold());
        }
        sheet.rows << row;
        sheet.right << right;
        sheet.bold << bold;
    }
    // The footer is indexed by the grid's logical column, not by the place on paper. With the
    // second of three columns hidden, the texts "A", "B", "5" print as "A", "5". A footer shorter
    // than the grid leaves the remaining cells empty. It has no alignment role to ask, so the look
    // of the text decides.
    if (!footer.isEmpty()) {
        QStringList row;
        QList<bool> right;
        for (int c : columns) {
            row << footer.value(c);
            right << isFigure(footer.value(c));
        }
        sheet.rows << row;
        sheet.right << right;
        sheet.bold << true;
    }
    return sheet;
}

QString GridPrint::Html(const QTableView *grid, const QString &title, const QStringList &footer)
{
    const Sheet sheet = SheetOf(grid, footer);
    QString html = QStringLiteral("<html><body><h3 align=\"center\">%1</h3>"
                                  "<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\"><tr>")
                       .arg(title.toHtmlEscaped());
    // Escaping comes before the line breaks are put in; the other way round the break tags would
    // be escaped too and show as text.
    for (const QString &t : sheet.titles)
        html += QStringLiteral("<th>%1</th>").arg(t.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")));
    html += QStringLiteral("</tr>");
    for (int r = 0; r < sheet.rows.size(); ++r) {
        html += QStringLiteral("<tr>");
        for (const QString &cell : sheet.rows[r])
            html += (sheet.bold[r] ? QStringLiteral("<td><b>%1</b></td>") : QStringLiteral("<td>%1</td>"))
                        .arg(cell.toHtmlEscaped());
        html += QStringLiteral("</tr>");
    }
    return html + QStringLiteral("</table></body></html>");
}

GridPrint::Layout GridPrint::Print(const QTableView *grid, const QString &title, QPrinter &printer,
                                   const QStringList &footer, int leadingColumns)
{
    return PrintSheet(SheetOf(grid, footer, leadingColumns), title, printer);
}

// The titles set the number of columns; a row with fewer cells is filled up with empty ones. The
// printer may come back turned to landscape.
GridPrint::Layout GridPrint::PrintSheet(const Sheet &sheet, const QString &title, QPrinter &printer)
{
    Layout layout;
    QFont bodyFont = QGuiApplication::font();
    bodyFont.setPointSizeF(9);
    QFont boldFont = bodyFont;
    boldFont.setBold(true);
    QFont titleFont = boldFont;
    titleFont.setPointSizeF(12);
    const Metrics m(printer, bodyFont);
    const QFontMetricsF boldMetrics(boldFont, &printer);
    const int columnCount = int(sheet.titles.size());

    // Each column as wide as its widest title line or cell; a column of long
    // texts stops at a share of the page and breaks those texts, never its
    // figures.
    QList<double> natural(columnCount, 0.0), unbroken(columnCount, 0.0);
    for (int c = 0; c < columnCount; ++c) {
        natural[c] = lineWidth(boldMetrics, sheet.titles[c]);
        for (int r = 0; r < sheet.rows.size(); ++r) {
            // A cell past the end of a short row reads as empty text; the reference keeps that
            // temporary alive for the rest of the loop body.
            const QString &text = sheet.rows[r].value(c);
            const double w = lineWidth(sheet.bold[r] ? boldMetrics : m.body, text);
            natural[c] = std::max(natural[c], w);
            if (isFigure(text))
                unbroken[c] = std::max(unbroken[c], w);
        }
    }
    // A function rather than a value, because turning the page changes the answer: it is asked
    // once before the turn and again after it.
    const auto printable = [&printer]() {
        return printer.pageLayout().paintRectPixels(printer.resolution());
    };
    double total = 0;
    for (double w : natural)
        total += w + 2 * m.pad;
    // The test uses the natural widths, before any text is broken. A printer that is already
    // landscape stays so, even for a narrow sheet.
    if (printer.pageLayout().orientation() == QPageLayout::Portrait && total > printable().width())
        printer.setPageOrientation(QPageLayout::Landscape);
    layout.landscape = printer.pageLayout().orientation() == QPageLayout::Landscape;
    // The painter's origin is the corner of the printable area, so the page starts at 0, 0 and
    // only the size is taken.
    const QRectF page(QPointF(0, 0), printable().size());

    // On a page 1000 wide with a pad of 10, a column of natural width 700 would need 720 and is
    // cut to 400. If its longest figure is 450 wide, it gets 470 instead, so the figure still fits
    // on one line.
    const double cap = page.width() * 0.4;
    QList<double> width(columnCount, 0.0);
    QList<bool> wraps(columnCount, false);
    for (int c = 0; c < columnCount; ++c) {
        width[c] = natural[c] + 2 * m.pad;
        if (width[c] > cap) {
            width[c] = std::max(cap, unbroken[c] + 2 * m.pad);
            wraps[c] = true;
        }
    }

    // Across: the leading columns start every page when the sheet is split,
    // unless they would take half the page themselves.
    int lead = std::clamp(sheet.leadingColumns, 0, columnCount);
    double leadWidth = 0;
    for (int c = 0; c < lead; ++c)
        leadWidth += width[c];
    if (leadWidth > page.width() / 2) {
        lead = 0;
        leadWidth = 0;
    }
    {
        QList<int> across;
        double used = 0;
        const auto startPage = [&] {
            across.clear();
            for (int c = 0; c < lead; ++c)
                across << c;
            used = leadWidth;
        };
        startPage();
        for (int c = lead; c < columnCount; ++c) {
            // A page takes at least one column besides the leading ones, however wide; otherwise
            // an oversized column would leave a page of leading columns alone. With a page of
            // 1000, one leading column of 200 and others of 400, 300 and 350, the pages hold
            // columns 0, 1, 2 and 0, 3.
            if (used + width[c] > page.width() && across.size() > lead) {
                layout.columnsAcross << across;
                startPage();
            }
            across << c;
            used += width[c];
        }
        // Closes the last page. When every column is a leading one, or there are none, the list
        // still gets one entry, so the sheet has at least one page across.
        if (across.size() > lead || layout.columnsAcross.isEmpty())
            layout.columnsAcross << across;
    }

    // Down: the title and the column titles head every page.
    const int wrapFlags = Qt::TextWrapAnywhere;
    // A text's height as the painter lays it out: lines follow at the line
    // spacing, and a line of Chinese drawn in the fallback font is taller than
    // the font's own height.
    const auto textHeight = [&](const QFontMetricsF &fm, const QString &text, int c) {
        // The body cells are painted with this same test; if the two differed, a broken text would
        // not fit the height measured for it.
        const int flags = wraps[c] && !isFigure(text) ? wrapFlags : 0;
        // The rectangle is practically endless downwards, so only the width limits the text and
        // the result tells the height it needs.
        const QRectF r = fm.boundingRect(QRectF(0, 0, width[c] - 2 * m.pad, 1e9), flags, text);
        return std::max(r.height(), fm.height());
    };
    QList<double> rowHeight;
    for (int r = 0; r < sheet.rows.size(); ++r) {
        double h = m.body.height();
        for (int c = 0; c < columnCount; ++c)
            h = std::max(h, textHeight(sheet.bold[r] ? boldMetrics : m.body, sheet.rows[r].value(c), c));
        rowHeight << h + m.pad;
    }
    double headerHeight = boldMetrics.height();
    for (int c = 0; c < columnCount; ++c)
        headerHeight = std::max(headerHeight, textHeight(boldMetrics, sheet.titles[c], c));
    headerHeight += m.pad;
    const QFontMetricsF titleMetrics(titleFont, &printer);
    const QRectF titleRect =
        titleMetrics.boundingRect(QRectF(0, 0, page.width(), 1e9), Qt::AlignHCenter | Qt::TextWordWrap, title);
    const double titleHeight = titleRect.height() + titleMetrics.height() * 0.5;
    const double numberHeight = m.body.height() * 2;
    // What remains for rows after the title with half a line of space below it, the column titles
    // and a band of two lines for the page number.
    const double rowSpace = page.height() - titleHeight - headerHeight - numberHeight;
    {
        int first = 0;
        double used = 0;
        for (int r = 0; r < sheet.rows.size(); ++r) {
            // A row higher than the space gets a page of its own instead of leaving an empty block
            // before it. With a space of 100 and three rows of 40, the blocks are (0, 2) and (2,
            // 1).
            if (used + rowHeight[r] > rowSpace && r > first) {
                layout.rowsDown << qMakePair(first, r - first);
                first = r;
                used = 0;
            }
            used += rowHeight[r];
        }
        // A sheet without rows gives the block (0, 0), so a page with the titles is still printed.
        layout.rowsDown << qMakePair(first, int(sheet.rows.size()) - first);
    }
    layout.pages = int(layout.rowsDown.size() * layout.columnsAcross.size());

    // Opening the painter starts the print job. If that fails, the layout is still returned, but
    // nothing has been printed.
    QPainter painter(&printer);
    if (!painter.isActive())
        return layout;
    QPen line(Qt::black);
    // A tenth of a millimetre: an inch has 254 of them.
    line.setWidthF(printer.resolution() / 254.0);
    int pageNo = 0;
    // The pages run across before they run down: all column groups of the first rows, then those
    // of the next.
    for (const auto &[firstRow, rows] : std::as_const(layout.rowsDown)) {
        for (const QList<int> &across : std::as_const(layout.columnsAcross)) {
            // The painter already stands on the first page, so a new one is started only from the
            // second on. The increment also makes pageNo the number printed at the foot.
            if (pageNo++ > 0)
                printer.newPage();
            painter.setFont(titleFont);
            painter.setPen(Qt::black);
            painter.drawText(QRectF(0, 0, page.width(), titleRect.height()), Qt::AlignHCenter | Qt::TextWordWrap, title);
            double y = titleHeight;
            double x = 0;
            painter.setFont(boldFont);
            for (int c : across) {
                const QRectF cell(x, y, width[c], headerHeight);
                // Filled before the border is drawn, or the grey would cover the lines. The pen
                // set next also serves the borders and texts of the body rows.
                painter.fillRect(cell, QColor(235, 235, 235));
                painter.setPen(line);
                painter.drawRect(cell);
                painter.drawText(cell.adjusted(m.pad, 0, -m.pad, 0),
                                 Qt::AlignCenter | (wraps[c] ? wrapFlags : 0), sheet.titles[c]);
                x += width[c];
            }
            y += headerHeight;
            for (int r = firstRow; r < firstRow + rows; ++r) {
                painter.setFont(sheet.bold[r] ? boldFont : bodyFont);
                x = 0;
                for (int c : across) {
                    const QRectF cell(x, y, width[c], rowHeight[r]);
                    painter.drawRect(cell);
                    const QString &text = sheet.rows[r].value(c);
                    const bool right = sheet.right[r].value(c);
                    const int flags = (right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter |
                                      (wraps[c] && !isFigure(text) ? wrapFlags : 0);
                    painter.drawText(cell.adjusted(m.pad, 0, -m.pad, 0), flags, text);
                    x += width[c];
                }
                y += rowHeight[r];
            }
            painter.setFont(bodyFont);
            painter.drawText(QRectF(0, page.height() - numberHeight, page.width(), numberHeight), Qt::AlignCenter,
                             QStringLiteral("第 %1 页  共 %2 页").arg(pageNo).arg(layout.pages));
        }
    }
    return layout;
}

} // namespace quellix
