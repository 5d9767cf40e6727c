#pragma once

#include "core/data/SheetRows.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QFont>

#include <functional>
#include <optional>
#include <vector>

namespace quellix {

// A column of a sheet grid: where its cells come from and how they show.
struct SheetColumn
{
    // Empty (and no `value`): the row number.
    QString field;
    QString title;
    // Shows a cell; none: the value as text.
    std::function<QString(const QVariant &)> show;
    // Shows the column's sum in the footer; none: no sum.
    std::function<QString(double)> sum;
    bool hidden = false;
    // The value of a row when it is not the field's (derived cells).
    std::function<QVariant(const SheetRows &, std::size_t)> value{};
    // The cell is a check box, ticked when the value is not zero.
    bool check = false;
};

// How one cell shows: the grid's choice, which a sheet's dressing may
// change before the cell is drawn, printed or exported.
struct CellDress
{
    QString text;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    // Invalid: the grid's own colours.
    QColor background;
    QColor foreground;
    // None: the grid's font.
    std::optional<QFont> font;
    // The figure behind a text the dressing puts in the footer, so the
    // export writes it as a number.
    QVariant value;
};

// The cells of a sheet grid made from the kept rows each time a view asks
// for one, so a year of bills costs its rows and nothing per cell: texts,
// alignment, colours, fonts and the figures the export writes. The footer
// line of sums is the row after the data.
class SheetGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using Dress = std::function<void(int row, int column, CellDress &cell)>;
    using CheckToggled = std::function<void(int row, int column, bool checked)>;

    explicit SheetGridModel(QObject *parent = nullptr);

    void SetColumns(const QList<SheetColumn> &columns, const QString &footerCaption, int captionColumn);
    const QList<SheetColumn> &Columns() const { return m_columns; }
    void SetColumnTitle(int column, const QString &title);
    void SetColumnHidden(int column, bool hidden);
    // Shows the given rows of `rows` in that order, with the footer of sums.
    void Fill(const SheetRows &rows, bool footer, const std::vector<std::size_t> &order);
    void Clear();
    // Called on every cell as it is asked for (grid row, column; the footer
    // is the row after the data). Set it before filling.
    void SetDress(Dress dress) { m_dress = std::move(dress); }
    // With a handler, check cells can be ticked by the user; the handler
    // keeps the change (the model shows the rows as they are).
    void SetCheckToggled(CheckToggled toggled) { m_checkToggled = std::move(toggled); }

    int DataRowCount() const { return int(m_order.size()); }
    bool HasFooter() const { return m_footer; }
    std::size_t SourceRow(int row) const;
    // The cell as it shows (text, alignment, colours and font).
    CellDress Cell(int row, int column) const;
    // The header title: a band over its column's own title.
    QString Title(int column) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    void multiData(const QModelIndex &index, QModelRoleDataSpan roleDataSpan) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role = Qt::EditRole) override;
    // Orders the data rows by the column's values; the footer stays last.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    // Drops the rows, their order, the footer and its sums; the columns stay.
    void forgetRows();
    QVariant valueAt(int row, int column) const;
    bool isNumber(int column) const { return m_columns[column].field.isEmpty() && !m_columns[column].value; }
    bool checkedAt(int row, int column) const;
    QVariant roleData(const QModelIndex &index, int role, const CellDress &cell) const;

    QList<SheetColumn> m_columns;
    QList<Qt::Alignment> m_titleAlignment;
    QString m_footerCaption;
    int m_captionColumn = 0;
    bool m_footer = false;
    std::vector<std::size_t> m_order;
    SheetRows m_rows;
    QList<int> m_fieldOf;
    QList<double> m_sums;
    Dress m_dress;
    CheckToggled m_checkToggled;
};

} // namespace quellix
