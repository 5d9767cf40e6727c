#pragma once

#include "core/widgets/TfQueryList.h"

#include <QList>

#include <functional>

class QEvent;
class QLabel;
class QObject;
class QToolBar;
class QToolButton;
class QWidget;

namespace quellix {

class IStockFormServices;
class MaterialCompanyStore;
class TDM_BaseData;
class TDM_Material;
class TDM_Material_TakeStock;
class TDM_Model_BasicData_SystemProfile;
class FunctionRegistry;

// What the stock windows are opened with.
struct StockFormModules
{
    TDM_Material *material = nullptr;
    TDM_Material_TakeStock *takeStock = nullptr;
    TDM_BaseData *baseData = nullptr;
    MaterialCompanyStore *companies = nullptr;
    IStockFormServices *services = nullptr;
};

// The openers of the stock function numbers: suppliers (401), the stock
// bill form for every type (403-408, 425, 431, 434), stock taking (433),
// the stock reports (409, 410, 424, 428), the list reports of the stock
// bills (411-422, 426, 427) and the upload of all local stock (429).
// Start-up registers them once the stock modules exist.
class StockForms
{
public:
    StockForms() = delete;
    static void Register(FunctionRegistry &systemWin, const StockFormModules &modules);
    // The bill type each bill function opens; 0 for another number.
    static int BillTypeOfFunction(int functionId);

    // Function 429: refused with its message while stock is not uploaded,
    // else asked, queued and reported in `message`; Cancel does nothing.
    // False when it ended with a refusal.
    static bool UploadAllStock(TDM_Material &material, const std::function<void()> &queueAllStock, QString &message,
                               QWidget *parent = nullptr);

    // A column of the stock reports and lists.
    static TQueryField Field(const char *name, FieldType type, const char *title, bool visible = true, int sum = 0);
    // The query list as a report: no new, view or delete; "查询" finds.
    static void AsReport(TfQueryList &list);
    // A row of filters above the report's grid.
    static void InsertFilterPanel(TfQueryList &list, QWidget *panel);
    // A text button of a window's tool bar that runs `run`.
    static QToolButton *AddButton(QToolBar *bar, const QString &text, QObject *receiver, const std::function<void()> &run);
    // Left at the start of an unselected text moves to the previous field,
    // Right at its end to the next one; true when the key was used.
    static bool WalkByArrows(QObject *watched, QEvent *event, QWidget *form);
    // The big bold title over a bill.
    static QLabel *TitleLabel(const QString &text, QWidget *parent);
    // Shows the find list of bills: the chosen bill's intID after "查看",
    // 0 otherwise; `startNew` tells whether "新增" closed it.
    static int ChooseBill(TfQueryList &list, const QString &caption, const QString &sql, const QString &condition,
                          const QList<TQueryField> &fields, bool &startNew);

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
    static void ShowListReport(IQuerySource &source, int functionId, QWidget *parent);
};

} // namespace quellix
