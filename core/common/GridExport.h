#pragma once

#include <QList>
#include <QModelIndex>

#include <functional>

#include <Qt>
#include <QString>
#include <QVariant>

class QAbstractItemModel;

namespace quellix {

class MemTable;

// Writes the rows of a grid's model to a file a spreadsheet or a browser
// opens: tab-separated text, CSV, an HTML table or an Excel workbook. The
// titles are the model's horizontal headers, the cells its display texts.
// In the workbook a figure is a number and a date a date, so a spreadsheet
// sums and sorts them; a code such as "000001" stays text.
class GridExport
{
public:
    // A cell's typed value where the model shows it as formatted text (a
    // sheet's "1398.00" is the number 1398); read before the edit role.
    static constexpr int ValueRole = Qt::UserRole + 0x5145;

    // In the order of the export dialog's filter.
    enum class Format { Text = 1, Csv = 2, Html = 3, Xlsx = 4 };

    GridExport() = delete;

    // A model's display value as the export writes it when no grid shows it.
    static QString CellText(const QVariant &value);

    // The export dialog's filter and the extension of each format.
    static QString DialogFilter();
    static QString Extension(Format format);
    static Format FormatOfFilterIndex(int index);
    // The name as chosen when it already ends in the extension (without
    // regard to case), else the name + "." + the extension.
    static QString FileNameWithExtension(const QString &fileName, Format format);

    // A cell of the totals row a grid shows under its rows: the text shown
    // and the figure behind it (none for a caption such as "合计").
    struct FooterCell
    {
        QString text;
        QVariant value;
    };

    // Every row of the model, then the totals row when one is given (by the
    // model's columns); `columns` chooses and orders the columns (all when
    // empty). Raises quellix::Exception when the file cannot be written.
    // `shownText`, when given, is a cell's text as the grid shows it (its
    // delegate's), written in place of the model's display text, so a moment
    // the screen shows as its day is exported as that day.
    static void Export(const QAbstractItemModel &model, const QString &fileName, Format format,
                       const QList<int> &columns = {}, const QList<FooterCell> &footer = {},
                       const std::function<QString(const QModelIndex &)> &shownText = {});
    // Every visible row of the table, the visible fields in order.
    static void Export(MemTable &table, const QString &fileName, Format format);
};

} // namespace quellix
