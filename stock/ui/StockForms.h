#pragma once

#include "shell/query/TfQueryList.h"

#include <QList>

#include <functional>

class QWidget;

namespace quellix {

class DbConnection;
class TDM_Material;
class TdmSystemWin;

// The openers of the stock function numbers whose windows exist: the list
// reports of the stock bills (411-422, 426, 427) over the shared query list.
// Start-up registers them once the stock module exists. Also the upload of
// all local stock (429), which queues every product's shop stock.
class StockForms
{
public:
    StockForms() = delete;
    static void Register(TdmSystemWin &systemWin, DbConnection &db, TDM_Material &material,
                         std::function<void()> queueAllStock);

    // Function 429: refused with its message while stock is not uploaded,
    // else asked, queued and reported in `message`; Cancel does nothing.
    // False when it ended with a refusal.
    static bool UploadAllStock(TDM_Material &material, const std::function<void()> &queueAllStock, QString &message,
                               QWidget *parent = nullptr);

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
