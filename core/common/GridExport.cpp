#include "GridExport.h"

#include "core/tools/Exceptions.h"
#include "core/tools/ReplacingFile.h"
#include "core/tools/TDateTime.h"
#include "core/data/MemTable.h"
#include "core/data/MemTableModel.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QBuffer>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QStringConverter>
#include <QTextStream>

#include <cerrno>
#include <csignal>
#include <optional>

#include "WorkbookLibrary.h"

namespace quellix {

namespace {

struct Cell
{
    QString text;     // what the grid shows
    QVariant number;  // the value when it is a number, for the workbook
    QDateTime moment; // the value when it is a date, for the workbook
    bool dateOnly = false;
};

struct Grid
{
    QStringList titles;
    QList<QList<Cell>> rows;
};

bool isNumber(const QVariant &v);
QString cellText(const QVariant &v);
Cell typedCell(const QVariant &value, const QString &text);

Grid collect(const QAbstractItemModel &model, QList<int> columns, const QList<GridExport::FooterCell> &footer,
             const std::function<QString(const QModelIndex &)> &shownText)
{
    if (columns.isEmpty())
        for (int c = 0; c < model.columnCount(); ++c)
            columns.append(c);
    Grid grid;
    for (int c : std::as_const(columns))
        grid.titles.append(model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
    for (int r = 0; r < model.rowCount(); ++r) {
        QList<Cell> row;
        for (int c : std::as_const(columns)) {
            const QModelIndex index = model.index(r, c);
            QVariant value = model.data(index, GridExport::ValueRole);
            if (!value.isValid())
                value = model.data(index, Qt::EditRole);
            row.append(typedCell(value, shownText ? shownText(index) : cellText(model.data(index, Qt::DisplayRole))));
        }
        grid.rows.append(row);
    }
    if (!footer.isEmpty()) {
        QList<Cell> row;
        for (int c : std::as_const(columns)) {
            const GridExport::FooterCell cell = footer.value(c);
            row.append(typedCell(cell.value, cell.text));
        }
        grid.rows.append(row);
    }
    return grid;
}

} // namespace

QString GridExport::CellText(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    return v.toString();
}

namespace {

QString cellText(const QVariant &v) { return GridExport::CellText(v); }

bool isNumber(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// The figure a shown text reads as ("1,398.00", "¥13.80", "-￥388.00"), when
// it is one. The money formats write the full-width yuan sign, older texts
// the narrow one.
std::optional<double> shownNumber(QString text)
{
    text = text.trimmed();
    text.remove(QLatin1Char(','));
    const qsizetype sign = text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+')) ? 1 : 0;
    if (text.size() > sign && (text.at(sign) == QChar(0xA5) || text.at(sign) == QChar(0xFFE5)))
        text.remove(sign, 1);
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

bool readsAsNumber(const QString &text) { return shownNumber(text).has_value(); }

// A date as the database keeps it ("yyyy-MM-dd", with a time or not).
QDateTime storedMoment(const QVariant &v, bool &dateOnly)
{
    if (v.typeId() == QMetaType::QDate) {
        dateOnly = true;
        return v.toDate().startOfDay();
    }
    if (v.typeId() == QMetaType::QDateTime) {
        dateOnly = false;
        return v.toDateTime();
    }
    if (v.typeId() != QMetaType::QString)
        return {};
    static const QRegularExpression stored(
        QStringLiteral(R"(^\d{4}-\d{2}-\d{2}([ T]\d{2}:\d{2}(:\d{2}(\.\d{1,3})?)?)?$)"));
    const QString text = v.toString().trimmed();
    if (!stored.match(text).hasMatch())
        return {};
    dateOnly = text.size() == 10;
    return DbDate::fromText(text);
}

Cell typedCell(const QVariant &value, const QString &text)
{
    Cell cell{text, {}, {}, false};
    // What the grid leaves empty stays empty; a value shown as a word (a
    // kind's name) stays the word.
    if (text.isEmpty())
        return cell;
    if (isNumber(value) && !value.isNull() && readsAsNumber(text)) {
        cell.number = value;
        return cell;
    }
    // No value, which the list's format shows as a figure ("0.00" for a
    // month without stock bills): that figure, as the screen shows it.
    if (!value.isValid() || value.isNull()) {
        if (const std::optional<double> shown = shownNumber(text)) {
            cell.number = *shown;
            return cell;
        }
    }
    // A date the grid shows only in part (the day of the month of a month's
    // sheet, "01") is not that date on the screen: the file shows the same
    // part, as its text. A whole date names at least its year, month and day.
    static const QRegularExpression number(QStringLiteral("\\d+"));
    int numbers = 0;
    for (QRegularExpressionMatchIterator it = number.globalMatch(text); it.hasNext(); it.next())
        ++numbers;
    if (numbers < 3)
        return cell;
    bool dateOnly = false;
    const QDateTime moment = storedMoment(value, dateOnly);
    // Dates before the workbook's first day (the zero date) stay text.
    if (moment.isValid() && moment.date().year() >= 1900) {
        // A moment the grid shows without its time ("2026-12-16",
        // "2026年12月16日") is written as that day, as the screen and the
        // print show it; every time the grids show has its ':'.
        const bool shownAsDay = !text.contains(QLatin1Char(':'));
        cell.moment = shownAsDay ? moment.date().startOfDay() : moment;
        cell.dateOnly = dateOnly || shownAsDay;
    }
    return cell;
}

QString csvField(const QString &text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n')) &&
        !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// A text cell a spreadsheet would run as a formula ("=HYPERLINK(...)",
// "@SUM(1)", "+1+cmd") is written behind an apostrophe, which the spreadsheet
// reads as "this is text"; a figure ("-12.50") is left to be read as a figure.
// A code of digits (bill "000001") is written as the grid shows it and
// nothing more: a mark put in front of it (a tab, ="...") would be part of
// the value for whoever reads the file, and a look-up of 000001 would miss.
QString spreadsheetText(const Cell &cell)
{
    const QString &text = cell.text;
    if (cell.number.isValid() || text.isEmpty())
        return text;
    const QChar first = text.at(0);
    const bool formulaStart = first == QLatin1Char('=') || first == QLatin1Char('+') || first == QLatin1Char('-') ||
                              first == QLatin1Char('@') || first == QLatin1Char('\t') || first == QLatin1Char('\r');
    if (!formulaStart || readsAsNumber(text))
        return text;
    return QLatin1Char('\'') + text;
}

// The workbook's number format for a figure as the grid shows it: as many
// decimals, the thousands mark when the grid writes one, the yuan sign.
QByteArray shownFormat(const QString &shown)
{
    QString text = shown.trimmed();
    if (text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+')))
        text.remove(0, 1);
    QByteArray sign;
    if (!text.isEmpty() && (text.at(0) == QChar(0xA5) || text.at(0) == QChar(0xFFE5))) {
        sign = QStringLiteral("\"%1\"").arg(text.at(0)).toUtf8();
        text.remove(0, 1);
    }
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    const int decimals = point < 0 ? 0 : int(text.size() - point - 1);
    QByteArray format = sign + (text.contains(QLatin1Char(',')) ? "#,##0" : "0");
    if (decimals > 0)
        format += '.' + QByteArray(decimals, '0');
    return format;
}

QString textField(QString text)
{
    // A tab or a line break inside a cell would start a new cell or row.
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

void writeText(const Grid &grid, const QString &fileName, GridExport::Format format)
{
    // Made in memory, then replaced whole: a full disk leaves the earlier
    // export as it was rather than a cut one.
    QBuffer file;
    file.open(QIODevice::WriteOnly);
    QTextStream out(&file);
    out.setEncoding(QStringConverter::Utf8);
    if (format == GridExport::Format::Html) {
        out << "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"></head><body>\n<table border=\"1\">\n<tr>";
        for (const QString &t : grid.titles)
            out << "<th>" << t.toHtmlEscaped() << "</th>";
        out << "</tr>\n";
        for (const auto &row : grid.rows) {
            out << "<tr>";
            for (const Cell &cell : row)
                out << (cell.number.isValid() ? "<td align=\"right\">" : "<td>") << cell.text.toHtmlEscaped() << "</td>";
            out << "</tr>\n";
        }
        out << "</table>\n</body></html>\n";
    } else {
        const bool csv = format == GridExport::Format::Csv;
        // Spreadsheets read a CSV as UTF-8 only with the byte-order mark.
        if (csv)
            out.setGenerateByteOrderMark(true);
        auto line = [&](const QStringList &cells) {
            QStringList shaped;
            for (const QString &c : cells)
                shaped.append(csv ? csvField(c) : textField(c));
            out << shaped.join(csv ? QLatin1Char(',') : QLatin1Char('\t')) << "\r\n";
        };
        line(grid.titles);
        for (const auto &row : grid.rows) {
            QStringList cells;
            for (const Cell &cell : row)
                cells.append(spreadsheetText(cell));
            line(cells);
        }
    }
    out.flush();
    ReplacingFile::Replace(fileName, file.data());
}

// A workbook an export that was killed left beside its target: its process
// is gone, so nobody finishes it. One of a process still running (another
// copy exporting at this moment) stays.
void removeOrphanedWorkbooks(const QString &folder)
{
    static const QRegularExpression made(QStringLiteral(R"(^\..+\.xlsx\.tmp-([0-9]+)$)"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QDir dir(folder);
    for (const QString &name : dir.entryList({QStringLiteral(".*.tmp-*")}, QDir::Files | QDir::Hidden)) {
        const QRegularExpressionMatch m = made.match(name);
        if (!m.hasMatch())
            continue;
        bool ok = false;
        const qint64 pid = m.captured(1).toLongLong(&ok);
        if (!ok || pid <= 0 || pid == QCoreApplication::applicationPid())
            continue;
        if (::kill(pid_t(pid), 0) == 0 || errno != ESRCH)
            continue;
        QFile::remove(dir.filePath(name));
    }
}

void writeXlsx(const Grid &grid, const QString &fileName)
{
    const WorkbookLibrary &lib = Workbook();
    // The workbook is made beside the target and put in its place whole.
    const QFileInfo target(fileName);
    removeOrphanedWorkbooks(target.absolutePath());
    const QString made = target.absolutePath() + QStringLiteral("/.") + target.fileName()
                         + QStringLiteral(".tmp-%1").arg(QCoreApplication::applicationPid());
    const QByteArray path = QFile::encodeName(made);
    lxw_workbook *book = lib.workbook_new(path.constData());
    if (!book)
        throw Exception(QStringLiteral("无法写入文件 %1").arg(fileName));
    lxw_worksheet *sheet = lib.workbook_add_worksheet(book, nullptr);
    lxw_format *bold = lib.workbook_add_format(book);
    lib.format_set_bold(bold);
    lxw_format *day = lib.workbook_add_format(book);
    lib.format_set_num_format(day, "yyyy-mm-dd");
    lxw_format *moment = lib.workbook_add_format(book);
    lib.format_set_num_format(moment, "yyyy-mm-dd hh:mm:ss");
    for (int c = 0; c < grid.titles.size(); ++c)
        lib.worksheet_write_string(sheet, 0, lxw_col_t(c), grid.titles[c].toUtf8().constData(), bold);
    // One format for each way the grid shows its figures.
    QHash<QByteArray, lxw_format *> figures;
    const auto figureFormat = [&](const QString &shown) {
        const QByteArray wanted = shownFormat(shown);
        lxw_format *&f = figures[wanted];
        if (!f) {
            f = lib.workbook_add_format(book);
            lib.format_set_num_format(f, wanted.constData());
        }
        return f;
    };
    // A date column wide enough to show its dates rather than "####".
    QList<double> widths(grid.titles.size(), 0.0);
    for (int r = 0; r < grid.rows.size(); ++r) {
        const auto &row = grid.rows[r];
        for (int c = 0; c < row.size(); ++c) {
            const Cell &cell = row[c];
            if (cell.number.isValid()) {
                lib.worksheet_write_number(sheet, lxw_row_t(r + 1), lxw_col_t(c), cell.number.toDouble(),
                                           figureFormat(cell.text));
            } else if (cell.moment.isValid()) {
                const QDate d = cell.moment.date();
                const QTime t = cell.moment.time();
                lxw_datetime at{d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second() + t.msec() / 1000.0};
                lib.worksheet_write_datetime(sheet, lxw_row_t(r + 1), lxw_col_t(c), &at, cell.dateOnly ? day : moment);
                widths[c] = std::max(widths[c], cell.dateOnly ? 11.0 : 19.0);
            } else if (!cell.text.isEmpty())
                lib.worksheet_write_string(sheet, lxw_row_t(r + 1), lxw_col_t(c), cell.text.toUtf8().constData(), nullptr);
        }
    }
    for (int c = 0; c < widths.size(); ++c)
        if (widths[c] > 0)
            lib.worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), widths[c], nullptr);
    errno = 0;
    const lxw_error rc = lib.workbook_close(book);
    const int error = errno != 0 ? errno : EIO;
    if (rc != LXW_NO_ERROR) {
        QFile::remove(made);
        throw EFileWrite(fileName, error, QString::fromUtf8(lib.lxw_strerror(rc)));
    }
    ReplacingFile::Install(made, fileName);
}

} // namespace

QString GridExport::DialogFilter()
{
    return QStringLiteral("文本格式文件 (*.txt);;CSV格式文件 (*.csv);;网页格式文件 (*.htm);;Excel格式文件 (*.xlsx)");
}

QString GridExport::Extension(Format format)
{
    switch (format) {
    case Format::Text:
        return QStringLiteral("txt");
    case Format::Csv:
        return QStringLiteral("csv");
    case Format::Html:
        return QStringLiteral("htm");
    case Format::Xlsx:
        return QStringLiteral("xlsx");
    }
    return QStringLiteral("txt");
}

GridExport::Format GridExport::FormatOfFilterIndex(int index)
{
    return index >= 1 && index <= 4 ? Format(index) : Format::Xlsx;
}

QString GridExport::FileNameWithExtension(const QString &fileName, Format format)
{
    const QString ext = Extension(format);
    if (fileName.endsWith(ext, Qt::CaseInsensitive))
        return fileName;
    return fileName + QLatin1Char('.') + ext;
}

void GridExport::Export(const QAbstractItemModel &model, const QString &fileName, Format format,
                        const QList<int> &columns, const QList<FooterCell> &footer,
                        const std::function<QString(const QModelIndex &)> &shownText)
{
    const Grid grid = collect(model, columns, footer, shownText);
    if (format == Format::Xlsx)
        writeXlsx(grid, fileName);
    else
        writeText(grid, fileName, format);
}

void GridExport::Export(MemTable &table, const QString &fileName, Format format)
{
    MemTableModel model(&table);
    QList<int> columns;
    for (int f = 0; f < table.fieldCount(); ++f)
        if (table.field(f).visible)
            columns.append(f);
    Export(model, fileName, format, columns);
}

} // namespace quellix
