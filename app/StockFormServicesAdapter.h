#pragma once

#include "stock/IStockFollowUps.h"
#include "stock/IStockOperator.h"
#include "stock/TDM_Material_InOut_Category_Day.h"
#include "stock/ui/ExpenseForms.h"
#include "stock/ui/IStockFormServices.h"

namespace quellix {

class ItemModules;
class MemberModules;
class StockModules;
class TDMBillPrint;
class TDMSys;
class TDMSysWeb;
class TDM_Sale;
class TDM_Thread;
class Tdm_Common;
class Tdm_UploadRecords;
struct ShellServices;

// The stock windows' neighbours as start-up built them: the product and
// customer lists as pickers, the bill printing and the system's SMS sender.
class StockFormServicesAdapter : public IStockFormServices
{
public:
    StockFormServicesAdapter(TDMSys &sys, TDMSysWeb &web, Tdm_UploadRecords &uploads, ItemModules &items,
                             StockModules &stock, MemberModules &members, TDM_Sale &sale, TDMBillPrint &print)
        : m_sys(sys), m_web(web), m_uploads(uploads), m_items(items), m_stock(stock), m_members(members), m_sale(sale),
          m_print(print)
    {
    }

    void PickProducts(const std::function<bool(int productId)> &take, QWidget *parent) override;
    int QuickPickProduct(const QString &key, QWidget *parent) override;
    bool PickCustomer(int &id, QString &code, QString &name, QWidget *parent) override;
    void PrintStockBill(const QString &templateName, int billId, bool preview, QWidget *parent) override;
    void SendSMS(const QStringList &numbers, const QString &text, QWidget *parent) override;
    QString ShopName() override;
    void QueueAllProductShopStock() override;

private:
    TDMSys &m_sys;
    TDMSysWeb &m_web;
    Tdm_UploadRecords &m_uploads;
    ItemModules &m_items;
    StockModules &m_stock;
    MemberModules &m_members;
    TDM_Sale &m_sale;
    TDMBillPrint &m_print;
};

// The stock and income-expense modules' neighbours: the logged-in user on
// the business clock with the system's code rule, the upload queue and the
// shell's workers for what a booking leaves behind, the wait window and the
// income and expense windows' rules.
class StockModuleLinks final : public IStockOperator,
                               public IStockFollowUps,
                               public IStockDayWorker,
                               public IStockWaitScreen,
                               public IExpenseFormHost,
                               public TDM_Material_InOut_Category_Day::Host
{
public:
    StockModuleLinks(TDMSys &sys, Tdm_Common &common, Tdm_UploadRecords &uploads, TDM_Thread &thread, ShellServices &shell)
        : m_sys(sys), m_common(common), m_uploads(uploads), m_thread(thread), m_shell(shell)
    {
    }

    QDateTime Now() override;
    int UserID() override;
    QString UserName() override;
    QString ShopName() override;
    int StationID() override;
    QString MakeNewCode(const QString &maxCodeSql, const QString &kind) override;

    void QueueProductShopStock(int productId) override;
    void QueueBackCalc(int kind, const QDate &date) override;
    void RunInOutCategoryDayJob(const QList<int> &products, const QDate &day) override;

    void WaitShow(const QString &text) override;
    void WaitClose() override;
    void Progress(const QString &step, int done, int total) override;
    void ShowMessage(const QString &text) override;

    // The income and expense windows: the void rule of setting 926, the
    // administrator's password and the shared list window.
    bool OnlyBackOutToday() override;
    bool ConfirmVoid(QWidget *parent) override;
    int FindBill(TDM_Expense &expense, QWidget *parent, bool &startNew) override;

    // The day's movement rows: a product without a server key is uploaded
    // at once; failures go to the log.
    int UploadProductNow(int productId) override;
    void Log(const QString &text) override;

private:
    TDMSys &m_sys;
    Tdm_Common &m_common;
    Tdm_UploadRecords &m_uploads;
    TDM_Thread &m_thread;
    ShellServices &m_shell;
};

} // namespace quellix
