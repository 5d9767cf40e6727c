/*
 * Builds the income and expense bills, the daily figures and the recalculation queue, and wires
 * them to each other. One links object serves both sides: the daily figures read their day totals
 * through it, and the queue uses it for pay modes, confirmations and refreshes. Other modules
 * receive plain pointers to the queue, so the order of calls matters: construct, Start, then
 * Detach before destruction, so that nobody is left holding a pointer to a freed queue.
 */
#include "BackCalcModules.h"

#include "MemberModules.h"
#include "StockFormServicesAdapter.h"
#include "StockModules.h"

#include "core/common/Tdm_Common.h"
#include "core/sys/TDMSys.h"
#include "core/tools/Tvx_StrTools.h"
#include "data_access/Tdm_UploadRecords.h"
#include "members/TMemberController.h"
#include "remote/RemoteSvrPush.h"
#include "remote/Tdm_RemoteSvr.h"
#include "reports/IBusinessDaySources.h"
#include "reports/TDM_Business_Day.h"
#include "reports/Tdm_BackCalc.h"
#include "reports/ui/Tfm_DayTurnoverBackCalcWaiting.h"
#include "sale/TDM_Sale.h"
#include "shell/TdmSystemWin.h"
#include "shell/TfrmMDIMain.h"
#include "shell/desk/TDM_Thread.h"
#include "stock/TDM_Expense.h"
#include "stock/TDM_Material.h"
#include "stock/ui/ExpenseForms.h"

namespace quellix {

namespace {

// The day totals of the members, the income and expense bills and the stock
// that the daily figures take; and what the back-calculation takes from the
// shop: the extra pay modes, the server for its confirmations and the daily
// figures' refresh of a queued group.
class ReportsShopLinks : public IBusinessDaySources, public Tdm_BackCalc::IShopLinks
{
public:
    ReportsShopLinks(BackCalcModules &figures, MemberModules &members, TDM_Material &stock, Tdm_Common &common,
                     Tdm_RemoteSvr &remote)
        : m_figures(figures), m_members(members), m_stock(stock), m_common(common), m_remote(remote)
    {
    }

    MemberTotals MemberMoneyTotals(const QDate &first, const QDate &last) override
    {
        // The member controller has its own totals type, so the amounts are copied field by field;
        // a total added there reaches the daily figures only once it is copied here too.
        const TMemberController::MoneyTotals t = m_members.controller().GetMemberMoneyTotals(QString(), first, last);
        MemberTotals r;
        r.paid = t.paid;
        r.cash = t.cash;
        r.bankCard = t.bankCard;
        r.memberCredit = t.memberCredit;
        r.free = t.free;
        r.coupon = t.coupon;
        r.withdrawals = t.withdrawals;
        r.serviceCharges = t.serviceCharges;
        r.presentMoney = t.presentMoney;
        r.presentPoints = t.presentPoints;
        return r;
    }
    void CreditRepaymentTotals(const QDate &first, const QDate &last, double &cash, double &bankCard, double &free) override
    {
        m_members.controller().GetCreditRepaymentTotals(first, last, cash, bankCard, free);
    }
    void IncomeExpenseTotals(const QDate &first, const QDate &last, double &expense, double &income) override
    {
        m_figures.expense().GetIncomeExpenseTotals(first, last, expense, income);
    }
    double CustomerReturnTotal(const QDate &first, const QDate &last) override
    {
        QString params;
        // The totals come back as one parameter string, from which decTotal is picked and parsed:
        // "128.50" gives 128.5, while text that is no number counts as 0.0.
        m_stock.GetBillTypeTotals(5, params, first, last);
        bool ok = false;
        const double total = Tvx_StrTools::GetParamValue(params, QStringLiteral("decTotal")).toDouble(&ok);
        return ok ? total : 0.0;
    }

    QList<Tdm_BackCalc::ExtraPayMode> ExtraPayModes() override
    {
        QList<Tdm_BackCalc::ExtraPayMode> modes;
        const MemTable &t = m_common.PayModeExtra();
        for (int row = 0; row < t.rowCount(); ++row) {
            const MemRow r(t, row);
            // The values fill the structure by position. Four of them are bools in a row, so a
            // swapped pair would still compile and give a pay mode the wrong permissions.
            modes.append({r.value(QStringLiteral("intPayMode")).toInt(), r.value(QStringLiteral("bitShow")).toBool(),
                          r.value(QStringLiteral("bitCanSale")).toBool(), r.value(QStringLiteral("bitCanFund")).toBool(),
                          r.value(QStringLiteral("bitCanBack")).toBool()});
        }
        return modes;
    }
    void SendFeedback(const QString &verb, const QString &params) override
    {
        // The empty callback drops the server's answer, so a failed confirmation is neither
        // reported nor repeated from here.
        m_remote.CommonRemoteCall(verb, params, [](bool, const QString &, const QString &) {});
    }
    void RefreshBusinessGroup(int group, const QDate &day) override { m_figures.businessDay().PostQueuedGroup(group, day); }

private:
    // Kept as the whole module, not as its parts: the links object is made before the daily
    // figures exist, and businessDay() and expense() are looked up at each call.
    BackCalcModules &m_figures;
    MemberModules &m_members;
    TDM_Material &m_stock;
    Tdm_Common &m_common;
    Tdm_RemoteSvr &m_remote;
};

} // namespace

BackCalcModules::BackCalcModules(TDMSys &sys, Tdm_Common &common, Tdm_UploadRecords &uploads, StockModules &stock,
                                 MemberModules &members, Tdm_RemoteSvr &remote, TDM_Thread &thread, TDM_Sale &sale,
                                 RemoteSvrPush &push, TdmSystemWin &systemWin,
                                 const std::unique_ptr<TfrmMDIMain> &mainWindow)
    : m_sys(sys), m_thread(thread), m_sale(sale), m_push(push)
{
    TDMSys *s = &sys;
    // The stock modules' operator books the income and expense bills too.
    m_expense = std::make_unique<TDM_Expense>(sys.ADOConnSQL(), stock.links());
    m_expense->SetUploadQueue(&uploads);

    auto links = std::make_unique<ReportsShopLinks>(*this, members, stock.material(), common, remote);
    // The reference is taken before the pointer moves into m_sources, which knows the object only
    // as IBusinessDaySources; the queue needs its other interface. Moving the pointer leaves the
    // object where it is, so the reference stays valid.
    ReportsShopLinks &shopLinks = *links;
    m_sources = std::move(links);
    m_businessDay = std::make_unique<TDM_Business_Day>(sys.ADOConnSQL(), sys.SystemProfile(), sys.DBLock(), *m_sources,
                                                       &uploads);
    m_businessDay->Log = [s](const QString &text) { s->WriteLog(text); };

    m_backCalc = std::make_unique<Tdm_BackCalc>(sys.ADOConnSQL().settings(), sys.DBLock(), common, shopLinks);
    m_backCalc->SetUploadQueue(&uploads);
    // The wait shows over the main window once there is one.
    m_wait = std::make_unique<BackCalcWaitWindow>([&mainWindow]() -> QWidget * { return mainWindow.get(); });
    // The queue and the bills module get plain pointers here; ownership stays with this class, and
    // the destructor's order depends on that.
    m_backCalc->SetWaitWindow(m_wait.get());
    m_expense->SetBackCalc(m_backCalc.get());

    // Every producer reaches the queue through the shell's workers.
    Tdm_BackCalc *b = m_backCalc.get();
    thread.BackCalcQueue = b;
    sale.SetBackCalc(b);

    ExpenseForms::Services forms;
    forms.expense = m_expense.get();
    forms.host = &stock.links();
    ExpenseForms::Register(systemWin, forms);
}

void BackCalcModules::Start()
{
    Tdm_BackCalc *b = m_backCalc.get();
    RemoteSvrPush *push = &m_push;
    // The signal's int is ignored and the result data is fetched from the push object. Start is
    // meant to run once: a second call would add a second connection and handle each pushed result
    // twice.
    QObject::connect(push, &RemoteSvrPush::CardOperateResultAffirmCome, push,
                     [b, push](int) { b->StartCardResultAffirm(push->GetCardOperateResultAffirmData()); });
    b->Start();
    b->SetUploadEmployeeItemTurnover(m_sys.SystemProfile().GetBool(119, false));
    m_businessDay->SetPayModeRows(b);
    b->ClientAffirmEnabled = m_sys.SystemProfile().GetBool(618, true);
    b->ServiceChargePrompt = m_sys.SystemProfile().GetBool(621, false);
}

void BackCalcModules::Detach()
{
    // With no receiver named, this drops every connection to this signal of the push object, not
    // just the one Start made. That one captures the plain queue pointer and must not fire after
    // the queue is freed.
    QObject::disconnect(&m_push, &RemoteSvrPush::CardOperateResultAffirmCome, nullptr, nullptr);
    m_thread.BackCalcQueue = nullptr;
    m_sale.SetBackCalc(nullptr);
}

BackCalcModules::~BackCalcModules()
{
    // The queue stops while everything it can reach through the links object still exists, and the
    // daily figures drop their pointer to it before it is freed.
    m_backCalc->Stop();
    m_businessDay->SetPayModeRows(nullptr);
    // Explicit order, because the default reverse order of declaration would free m_wait while the
    // queue still points at it. The queue and the daily figures go before m_sources, which both
    // refer to.
    m_backCalc.reset();
    m_wait.reset();
    m_businessDay.reset();
    m_sources.reset();
    m_expense.reset();
}

} // namespace quellix
