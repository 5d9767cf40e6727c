/*
 * Reads three parts of the archive through ZipEntry while constructing and keeps the result in
 * memory, so later lookups never touch the file. Shared strings and styles are parsed into lists
 * indexed by position, and the cells then resolve their indexes against those lists. Cells are
 * stored under their reference text, and place() widens the row and column counts as they arrive.
 * Lookups by row and column go through Ref(), which builds that same reference text.
 */
#pragma once

#include "ZipEntry.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QXmlStreamReader>

namespace quellix::test {

// The first sheet of a workbook read back as a spreadsheet reads it: each
// cell a number, a date (a number with a date format) or a text. The test
// program links libzip itself.
class XlsxSheet
{
public:
    // Empty covers a cell missing from the sheet as well as one present without a value, such as a
    // cell that is merely formatted.
    enum Kind { Empty, Number, Date, Text };
    struct Cell
    {
        Kind kind = Empty;
        double number = 0; // a number, or a date's days since 1899-12-30
        QString text;      // a text cell's text
        QString format;    // a number's format code ("General", "0.00")
        // A date cell as a moment.
        QDateTime moment() const
        {
            // The fraction of a day becomes milliseconds, rounded because most times have no exact
            // double: 1.5 gives 129600000 ms, which is noon on 1899-12-31.
            const qint64 ms = qRound64(number * 86400000.0);
            return QDateTime(QDate(1899, 12, 30), QTime(0, 0)).addMSecs(ms);
        }
    };

    explicit XlsxSheet(const QString &file)
    {
        const QByteArray sheet = ZipEntry(file, "xl/worksheets/sheet1.xml");
        // Only the sheet part decides validity; a workbook without shared strings or styles is
        // still readable.
        m_valid = !sheet.isEmpty();
        // Strings and styles must be read before the cells, which look up both by index while they
        // are parsed.
        readStrings(ZipEntry(file, "xl/sharedStrings.xml"));
        readStyles(ZipEntry(file, "xl/styles.xml"));
        readCells(sheet);
    }

    bool isValid() const { return m_valid; }
    // A cell by its reference ("B2").
    Cell cell(const QString &ref) const { return m_cells.value(ref); }
    // By row and column, both from 0 (row 0 holds the titles).
    Cell cell(int row, int column) const { return cell(Ref(row, column)); }
    // The highest row number seen, so gaps between rows count too.
    int rowCount() const { return m_rows; }
    int columnCount() const { return m_columns; }
    // The column whose title (row 0) is `title`, or -1.
    int columnOf(const QString &title) const
    {
        for (int c = 0; c < m_columns; ++c)
            if (cell(0, c).kind == Text && cell(0, c).text == title)
                return c;
        return -1;
    }

    static QString Ref(int row, int column)
    {
        QString letters;
        // Column letters have no zero digit, hence the minus one in each step. Column 27 starts
        // with c = 28: 27 % 26 = 1 gives B, then c = 1 gives A, so the result is "AB".
        for (int c = column + 1; c > 0; c = (c - 1) / 26)
            letters.prepend(QChar(u'A' + (c - 1) % 26));
        return letters + QString::number(row + 1);
    }

private:
    // A text split into several formatted runs has several t elements, which are joined into one
    // string.
    void readStrings(const QByteArray &xml)
    {
        QXmlStreamReader r(xml);
        QString current;
        bool inSi = false;
        while (!r.atEnd()) {
            r.readNext();
            if (r.isStartElement() && r.name() == u"si") {
                inSi = true;
                current.clear();
            } else if (r.isStartElement() && r.name() == u"t" && inSi) {
                current += r.readElementText();
            } else if (r.isEndElement() && r.name() == u"si") {
                inSi = false;
                // An empty string is stored as well, since cells refer to strings by position.
                m_strings << current;
            }
        }
    }
    void readStyles(const QByteArray &xml)
    {
        QXmlStreamReader r(xml);
        QHash<int, QString> formats;
        // The xf elements under cellStyleXfs must not be counted: a cell's style number is a
        // position within cellXfs alone.
        bool inXfs = false;
        while (!r.atEnd()) {
            r.readNext();
            if (r.isStartElement() && r.name() == u"numFmt")
                formats.insert(r.attributes().value(QLatin1String("numFmtId")).toInt(), r.attributes().value(QLatin1String("formatCode")).toString());
            else if (r.isStartElement() && r.name() == u"cellXfs")
                inXfs = true;
            else if (r.isEndElement() && r.name() == u"cellXfs")
                inXfs = false;
            else if (inXfs && r.isStartElement() && r.name() == u"xf") {
                const int id = r.attributes().value(QLatin1String("numFmtId")).toInt();
                // The built-in date formats are 14 to 22.
                m_dateStyles << ((id >= 14 && id <= 22) || formats.value(id).contains(QLatin1String("yy")));
                static const QHash<int, QString> builtIn{{0, QStringLiteral("General")}, {1, QStringLiteral("0")},
                                                         {2, QStringLiteral("0.00")}, {3, QStringLiteral("#,##0")},
                                                         {4, QStringLiteral("#,##0.00")}};
                // A code defined in the workbook wins over the built-in table; an id found in
                // neither reads as "General".
                m_styleFormats << (formats.contains(id) ? formats.value(id) : builtIn.value(id, QStringLiteral("General")));
            }
        }
    }
    void readCells(const QByteArray &xml)
    {
        QXmlStreamReader r(xml);
        while (!r.atEnd()) {
            r.readNext();
            if (!r.isStartElement() || r.name() != u"c")
                continue;
            const QString ref = r.attributes().value(QLatin1String("r")).toString();
            const QString type = r.attributes().value(QLatin1String("t")).toString();
            // A cell without a style attribute yields 0, the first style.
            const int style = r.attributes().value(QLatin1String("s")).toInt();
            QString value, inline_;
            // Runs to the cell's own end tag; atEnd() stops it when the XML breaks off inside a
            // cell.
            while (!(r.isEndElement() && r.name() == u"c") && !r.atEnd()) {
                r.readNext();
                if (r.isStartElement() && r.name() == u"v")
                    value = r.readElementText();
                else if (r.isStartElement() && r.name() == u"t")
                    inline_ += r.readElementText();
            }
            Cell cell;
            if (type == QLatin1String("s")) {
                cell.kind = Text;
                // An index outside the list gives an empty text.
                cell.text = m_strings.value(value.toInt());
            } else if (type == QLatin1String("inlineStr") || type == QLatin1String("str")) {
                cell.kind = Text;
                // A formula's text result sits in v, an inline text in its t elements.
                cell.text = type == QLatin1String("str") ? value : inline_;
            } else if (!value.isEmpty()) {
                cell.kind = m_dateStyles.value(style) ? Date : Number;
                cell.number = value.toDouble();
                cell.format = m_styleFormats.value(style, QStringLiteral("General"));
            }
            m_cells.insert(ref, cell);
            place(ref);
        }
    }
    // The reverse of Ref(), with both numbers counted from 1, so the largest ones are the counts:
    // "AB3" gives column 1 * 26 + 2 = 28 and row 3.
    void place(const QString &ref)
    {
        int column = 0, i = 0;
        for (; i < ref.size() && ref.at(i).isLetter(); ++i)
            column = column * 26 + (ref.at(i).unicode() - u'A' + 1);
        m_columns = std::max(m_columns, column);
        m_rows = std::max(m_rows, ref.mid(i).toInt());
    }

    bool m_valid = false;
    QStringList m_strings;
    // Parallel to m_styleFormats: both gain one entry per xf, and a cell's style number indexes
    // both.
    QList<bool> m_dateStyles;
    QStringList m_styleFormats;
    QHash<QString, Cell> m_cells;
    int m_rows = 0, m_columns = 0;
};

} // namespace quellix::test
