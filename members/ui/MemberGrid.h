#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class QBoxLayout;
class QPushButton;
class QTableWidget;
class QWidget;

namespace quellix {

class MemTable;

// A read-only grid of the customer screens filled from a table: one line
// per row in the table's order, the columns given with their titles and,
// where a code stands for a text, the text shown in its place.
class MemberGrid
{
public:
    struct Column
    {
        QString field;
        QString title;
        std::function<QString(const QVariant &)> show;   // none: the value as text
    };

    MemberGrid() = delete;
    static void Setup(QTableWidget *grid, const QList<Column> &columns);
    // What a paged customer or card list does with its grid: the table's
    // cursor follows the current line, a double click runs `activated`, and
    // a title click sorts the table by that column (ascending first, the
    // same title again reverses) and runs `resorted`. The sort state lives
    // in the window, which outlives the grid.
    static void BindList(QTableWidget *grid, MemTable &table, const QList<Column> &columns, int &sortColumn,
                         bool &sortDescending, std::function<void()> activated, std::function<void()> resorted);
    // Refills the grid and selects the table's current row; the table's
    // cursor is left where it was.
    static void Fill(QTableWidget *grid, MemTable &table, const QList<Column> &columns);
    // Dates and times as the screens show them.
    static QString DateTimeText(const QVariant &value);
    static QString DateText(const QVariant &value);
    // A yes/no field as a tick.
    static QString YesMark(const QVariant &value);

    // The commands of a list window's bar: a button each, whose failure is
    // shown in the hint box over the window.
    using Command = std::pair<QString, std::function<void()>>;
    static void AddCommands(QWidget *owner, QBoxLayout *bar, const QList<Command> &commands);
    static void Run(QWidget *owner, const std::function<void()> &command);
    static QPushButton *Button(const QWidget *owner, const QString &caption);
    // The numbers of a field over every visible row, blank ones left out.
    static QStringList Mobiles(const MemTable &table, const QString &field);
};

} // namespace quellix
