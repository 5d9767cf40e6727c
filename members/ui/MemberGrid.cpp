/*
 * Shares the table widget handling of the customer lists: one column list gives the titles, the
 * sort fields and the cell texts. Setup and BindList prepare a grid once, and Fill copies the
 * table into it whenever the data or order changes. Grid row n must stay table row n, because
 * selecting a row moves the table to the same number.
 */
#include "MemberGrid.h"
#include "core/tools/ShownDate.h"

#include "core/data/MemTable.h"
#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"

#include <QBoxLayout>
#include <QPushButton>

#include <QHeaderView>
#include <QTableWidget>

namespace quellix {

void MemberGrid::Setup(QTableWidget *grid, const QList<Column> &columns)
{
    grid->setColumnCount(int(columns.size()));
    QStringList titles;
    for (const Column &c : columns)
        titles << c.title;
    grid->setHorizontalHeaderLabels(titles);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->setDefaultSectionSize(22);
    grid->horizontalHeader()->setStretchLastSection(true);
}

// The table and both sort variables are captured by reference and must outlive the grid; the
// columns are copied. Bind a grid only once, as a second call would connect every handler again
// and flip the sort twice per click.
void MemberGrid::BindList(QTableWidget *grid, MemTable &table, const QList<Column> &columns, int &sortColumn,
                          bool &sortDescending, std::function<void()> activated, std::function<void()> resorted)
{
    QObject::connect(grid, &QTableWidget::currentCellChanged, grid, [&table](int row) {
        if (row >= 0 && row < table.rowCount())
            table.moveTo(row);
    });
    QObject::connect(grid, &QTableWidget::cellDoubleClicked, grid, [activated = std::move(activated)] { activated(); });
    QObject::connect(grid->horizontalHeader(), &QHeaderView::sectionClicked, grid,
                     [&table, columns, &sortColumn, &sortDescending, resorted = std::move(resorted)](int column) {
                         // A new column starts ascending and a repeated click flips it: clicking
                         // 2, 2, 5 from another column gives ascending, descending, ascending. The
                         // comparison must come before sortColumn is overwritten.
                         sortDescending = column == sortColumn ? !sortDescending : false;
                         sortColumn = column;
                         table.setSortedField(columns.at(column).field, sortDescending);
                         // The grid still shows the old order here; the callback has to refill it
                         // so that rows match the table again.
                         resorted();
                     });
}

// A value that does not convert to a date is shown as its plain text rather than blank.
QString MemberGrid::DateTimeText(const QVariant &value)
{
    const QDateTime t = value.toDateTime();
    return t.isValid() ? ShownDateTime(t, QStringLiteral("yyyy-MM-dd HH:mm:ss")) : value.toString();
}

// Null and non-numeric values convert to 0 and so give no mark.
QString MemberGrid::YesMark(const QVariant &value) { return value.toInt() != 0 ? QStringLiteral("√") : QString(); }

QString MemberGrid::DateText(const QVariant &value)
{
    const QDateTime t = value.toDateTime();
    return t.isValid() ? ShownDateTime(t, QStringLiteral("yyyy-MM-dd")) : value.toString();
}

void MemberGrid::Fill(QTableWidget *grid, MemTable &table, const QList<Column> &columns)
{
    // Emptying and refilling would otherwise emit cell changes that move the table's current row,
    // which is restored as the selection at the end.
    const QSignalBlocker block(grid);
    grid->setRowCount(0);
    if (!table.isActive())
        return;
    grid->setRowCount(table.rowCount());
    for (int row = 0; row < table.rowCount(); ++row) {
        for (int col = 0; col < columns.size(); ++col) {
            const Column &c = columns.at(col);
            const int field = table.fieldIndex(c.field);
            const QVariant value = field >= 0 ? table.valueAt(row, field) : QVariant();
            QString text;
            // The column's own formatter wins, then the date-time format, then the table's text. A
            // field the table lacks reaches the formatter as an invalid value, or leaves the cell
            // blank.
            if (c.show)
                text = c.show(value);
            else if (value.typeId() == QMetaType::QDateTime)
                text = DateTimeText(value);
            else if (field >= 0)
                text = table.textAt(row, field);
            grid->setItem(row, col, new QTableWidgetItem(text));
        }
    }
    if (table.currentRow() >= 0 && table.currentRow() < grid->rowCount())
        grid->selectRow(table.currentRow());
}

// Only the program's own Exception becomes a message; any other type passes through to the caller.
void MemberGrid::Run(QWidget *owner, const std::function<void()> &command)
{
    try {
        command();
    } catch (const Exception &e) {
        MessageService::information(e.message(), MessageService::hintCaption(), owner);
    }
}

void MemberGrid::AddCommands(QWidget *owner, QBoxLayout *bar, const QList<Command> &commands)
{
    for (const auto &[caption, command] : commands) {
        auto *b = new QPushButton(caption, owner);
        // Keeps Enter in a dialog from pressing one of these buttons.
        b->setAutoDefault(false);
        // The command is copied into the handler, since the list may be gone by the time of the
        // click.
        QObject::connect(b, &QPushButton::clicked, owner, [owner, command = command] { Run(owner, command); });
        bar->addWidget(b);
    }
}

// Searches nested children too and returns the first exact caption match, or null when there is
// none.
QPushButton *MemberGrid::Button(const QWidget *owner, const QString &caption)
{
    for (QPushButton *b : owner->findChildren<QPushButton *>())
        if (b->text() == caption)
            return b;
    return nullptr;
}

// Blank numbers are skipped, but kept ones are neither trimmed nor freed of duplicates.
QStringList MemberGrid::Mobiles(const MemTable &table, const QString &field)
{
    QStringList mobiles;
    if (!table.isActive())
        return mobiles;
    const int index = table.fieldIndex(field);
    for (int row = 0; row < table.rowCount(); ++row) {
        const QString m = table.valueAt(row, index).toString();
        if (!m.trimmed().isEmpty())
            mobiles.append(m);
    }
    return mobiles;
}

} // namespace quellix
