// Start-up of the back-calculation: the income and expense bills, the daily
// business figures and the recalculation queue with its workers, and the
// wiring that makes the cashier, the card screens, the dispatcher, the
// settings form and the server's pushed card results reach them.
#include "ProgramModules.h"
#include "MemberModules.h"
#include "StockModules.h"
#include "StockFormServicesAdapter.h"

#include "MirrorSemiOfflineControl.h"
#include "core/common/Tdm_Common.h"
#include "core/sys/TDMSys.h"
#include "data_access/Tdm_UploadRecords.h"
#include "members/TMemberController.h"
#include "remote/RemoteSvrPush.h"
#include "remote/Tdm_RemoteSvr.h"
#include "reports/IBusinessDaySources.h"
#include "reports/TDM_Business_Day.h"
#include "reports/Tdm_BackCalc.h"
#include "reports/ui/CardResultPrompter.h"
#include "reports/ui/Tfm_DayTurnoverBackCalcWaiting.h"
#include "sale/TDM_Sale.h"
#include "shell/TfrmMDIMain.h"
#include "shell/desk/TDM_Thread.h"
#include "staff/TDM_Employee.h"
#include "stock/TDM_Expense.h"
#include "stock/TDM_Material.h"
#include "stock/ui/ExpenseForms.h"
#include "shell/TdmSystemWin.h"
#include "core/tools/Tvx_StrTools.h"

#include <QApplication>

namespace quellix {

namespace {

// The day totals of the members, the income and expense bills and the stock
// that the daily figures take; and what the back-calculation takes from the
// shop: the extra pay modes, the server for its confirmations and the daily
// figures' refresh of a queued group.
class ReportsShopLinks : public IBusinessDaySources, public Tdm_BackCalc::IShopLinks
{
public:
    // Holds the whole module set, not single modules: each method looks up the module it needs
    // when it is called, so this object can be made before the business-day module that
    // RefreshBusinessGroup reaches.
    explicit ReportsShopLinks(ProgramModules &m) : m_m(m) {}

    MemberTotals MemberMoneyTotals(const QDate &first, const QDate &last) override
    {
        // The totals are copied field by field into the report's own struct, so a new member total
        // reaches the daily figures only once it has a line here as well.
        const TMemberController::MoneyTotals t = m_m.members->controller().GetMemberMoneyTotals(QString(), first, last);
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
        m_m.members->controller().GetCreditRepaymentTotals(first, last, cash, bankCard, free);
    }
    void IncomeExpenseTotals(const QDate &first, const QDate &last, double &expense, double &income) override
    {
        // Expense comes before income, here and in the interface. Both are plain doubles, so a
        // swapped pair would compile and silently exchange the two figures.
        m_m.expense->GetIncomeExpenseTotals(first, last, expense, income);
    }
    double CustomerReturnTotal(const QDate &first, const QDate &last) override
    {
        QString params;
        // The totals come back as parameter text in params, from which decTotal is then picked by
        // name.
        m_m.stock->material().GetBillTypeTotals(5, params, first, last);
        bool ok = false;
        const double total = Tvx_StrTools::GetParamValue(params, QStringLiteral("decTotal")).toDouble(&ok);
        return ok ? total : 0.0;
    }

    QList<Tdm_BackCalc::ExtraPayMode> ExtraPayModes() override
    {
        // The list is built anew from the common module's table on each call; an empty table gives
        // an empty list. The braces fill ExtraPayMode by position, so the order of the values must
        // follow its fields.
        QList<Tdm_BackCalc::ExtraPayMode> modes;
        const MemTable &t = m_m.common->PayModeExtra();
        for (int row = 0; row < t.rowCount(); ++row) {
            const MemRow r(t, row);
            modes.append({r.value(QStringLiteral("intPayMode")).toInt(), r.value(QStringLiteral("bitShow")).toBool(),
                          r.value(QStringLiteral("bitCanSale")).toBool(), r.value(QStringLiteral("bitCanFund")).toBool(),
                          r.value(QStringLiteral("bitCanBack")).toBool()});
        }
        return modes;
    }
    void SendFeedback(const QString &verb, const QString &params) override
    {
        // The reply handler is empty: the outcome of the call is neither awaited nor passed back
        // to the queue.
        m_m.remote->CommonRemoteCall(verb, params, [](bool, const QString &, const QString &) {});
    }
    void RefreshBusinessGroup(int group, const QDate &day) override { m_m.businessDay->PostQueuedGroup(group, day); }

private:
    ProgramModules &m_m;
};

} // namespace

// Builds in order of dependence: the expense module, the shop links, the daily figures over them,
// then the queue and whatever points at it. The stock, remote, thread and form-registry modules
// must exist already; the cashier is optional. Nothing runs until StartBackCalc.
void ProgramModules::CreateBackCalcModules()
{
    TDMSys *s = sys.get();
    Tdm_Common *c = common.get();
    // The stock modules' operator books the income and expense bills too.
    expense = std::make_unique<TDM_Expense>(s->ADOConnSQL(), stock->links());
    expense->SetUploadQueue(uploadQueue.get());

    auto links = std::make_unique<ReportsShopLinks>(*this);
    // The reference is taken before the pointer is moved away. One object serves both interfaces:
    // businessDaySources owns it, and the queue uses the same object through this reference.
    ReportsShopLinks &shopLinks = *links;
    businessDaySources = std::move(links);
    businessDay = std::make_unique<TDM_Business_Day>(s->ADOConnSQL(), s->SystemProfile(), s->DBLock(), *businessDaySources,
                                                     uploadQueue.get());
    businessDay->Log = [s](const QString &text) { s->WriteLog(text); };

    backCalc = std::make_unique<Tdm_BackCalc>(s->ADOConnSQL().settings(), s->DBLock(), *c, shopLinks);
    backCalc->SetUploadQueue(uploadQueue.get());
    // The parent window is looked up whenever the function is called, so a main window made or
    // replaced later is still found.
    backCalcWait = std::make_unique<BackCalcWaitWindow>([this]() -> QWidget * { return mainWindow.get(); });
    backCalc->SetWaitWindow(backCalcWait.get());
    expense->SetBackCalc(backCalc.get());

    // Every producer reaches the queue through the shell's workers.
    Tdm_BackCalc *b = backCalc.get();
    // A plain pointer that owns nothing; FreeBackCalcModules clears it before the queue is
    // destroyed.
    thread->BackCalcQueue = b;
    if (sale)
        sale->SetBackCalc(b);

    cardResultPrompter = std::make_unique<CardResultPrompter>(*b, *remote);

    ExpenseForms::Services forms;
    forms.expense = expense.get();
    forms.host = &stock->links();
    ExpenseForms::Register(*systemWin, forms);
}

void ProgramModules::StartBackCalc()
{
    Tdm_BackCalc *b = backCalc.get();
    TDMSys *s = sys.get();
    RemoteSvrPush *push = remotePush.get();
    // With push as context the handler runs in push's thread and the connection ends with push.
    // The signal's number is ignored and the data fetched from push. The handler keeps a bare
    // pointer to the queue, hence the disconnect at shutdown.
    QObject::connect(push, &RemoteSvrPush::CardOperateResultAffirmCome, push,
                     [b, push](int) { b->StartCardResultAffirm(push->GetCardOperateResultAffirmData()); });
    b->Start();
    b->SetUploadEmployeeItemTurnover(s->SystemProfile().GetBool(119, false));
    TDM_Business_Day *d = businessDay.get();
    // The daily figures now take their pay mode rows from the queue, a link that must be undone
    // before the queue goes.
    d->SetPayModeRows(b);
    b->ClientAffirmEnabled = s->SystemProfile().GetBool(618, true);
    b->ServiceChargePrompt = s->SystemProfile().GetBool(621, false);
}

// Takes down in reverse: first the ways into the queue are cut, then it is stopped, and only then
// are the objects destroyed. The null tests let it run after a start that ended half-way.
void ProgramModules::FreeBackCalcModules()
{
    // Null receiver and slot remove every connection to this signal, including any made elsewhere.
    if (remotePush)
        QObject::disconnect(remotePush.get(), &RemoteSvrPush::CardOperateResultAffirmCome, nullptr, nullptr);
    if (thread)
        thread->BackCalcQueue = nullptr;
    if (sale)
        sale->SetBackCalc(nullptr);
    // The prompter holds a reference to the queue, so it goes first.
    cardResultPrompter.reset();
    if (backCalc)
        backCalc->Stop();
    if (businessDay)
        businessDay->SetPayModeRows(nullptr);
    // The queue goes before its wait window and before businessDaySources, which owns the shop
    // links it uses. The daily figures also go before those sources, as they hold a reference to
    // them.
    backCalc.reset();
    backCalcWait.reset();
    businessDay.reset();
    businessDaySources.reset();
    expense.reset();
}

} // namespace quellix
