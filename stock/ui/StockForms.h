#pragma once

#include "shell/query/TfQueryList.h"

#include <QList>

class QWidget;

namespace quellix {

class DbConnection;
class TdmSystemWin;

// The openers of the stock function numbers whose windows exist: the list
// reports of the stock bills (411-422, 426, 427) over the shared query list.
// Start-up registers them once the stock module exists.
class StockForms
{
public:
    StockForms() = delete;
    static void Register(TdmSystemWin &systemWin, DbConnection &db);

    // One list report as the query list shows it: its title, statement,
    // fixed condition and columns; false for a number that is no list report.
    struct ListReport
    {
        QString title;
        QString sql;
        QString condition;
        QList<TQueryField> fields;
    };
    static bool GetListReport(int functionId, ListReport &report);
    static void ShowListReport(DbConnection &db, int functionId, QWidget *parent);
};

} // namespace quellix
