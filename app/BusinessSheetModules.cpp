/*
 * Assembles the business sheets and the small adapters through which they reach the rest of the
 * program. A sheet calls an interface, and the adapter behind it forwards the call to the data
 * access object, the card-account client, the cashier or the recalculation, converting types where
 * the two sides differ. The module object is itself the shop interface the sheets ask for names,
 * dates and rights. Adapters hold references only, so the modules passed to the constructor must
 * outlive this object.
 */
#include "BusinessSheetModules.h"
#include "BackCalcModules.h"
#include "MemberModules.h"

#include "MessagingModules.h"
#include "BackCalcModules.h"

#include "core/common/Tdm_Common.h"
#include "core/data/MemTable.h"
#include "core/sys/TDMSys.h"
#include "messaging/Tdm_CSSMS.h"
#include "CommonRemoteCallAdapter.h"
#include "chain_accounts/Tdm_AccountMgr.h"
#include "core/data/Tvx_XMLTools.h"
#include "core/tools/Exceptions.h"
#include "core/tools/Tvx_StrTools.h"
#include "data_access/Tdm_DAO.h"
#include "data_access/Tdm_UploadRecords.h"
#include "members/TMemberController.h"
#include "payment/wallet/Tdm_Alipay.h"
#include "payment/wallet/ui/Tfm_AlipayTradeRefund.h"
#include "remote/Tdm_RemoteSvr.h"
#include "reports/Tdm_BackCalc.h"
#include "reports/business/BillTrialSheet.h"
#include "reports/business/CardSufficientWithdrawalDetails.h"
#include "sale/SaleSettings.h"
#include "sale/TDM_Sale.h"
#include "staff/TDM_Employee.h"
#include "reports/business/IMemberCreditQuery.h"
#include "reports/business/MemberCreditOperateTotal.h"
#include "reports/business/SaleStatusSheet.h"
#include "reports/business/ui/BusinessSheetForms.h"
#include "reports/business/ui/ITradeRefundScreen.h"
#include "shell/TdmSystemWin.h"

namespace quellix {

namespace {

// Deposit corrections over the card-account client, the data access object,
// the generic remote call and the member controller.
class DepositCorrections : public IDepositCorrections
{
public:
    DepositCorrections(Tdm_DAO &dao, Tdm_RemoteSvr &remote, Tdm_AccountMgr &accounts, MemberModules &members,
                       Tdm_UploadRecords &uploads)
        : m_dao(dao), m_remote(remote), m_accounts(accounts), m_members(members), m_uploads(uploads)
    {
    }

    QList<PayMode> FundPayModes() override
    {
        // The list is filled by the data access object and copied entry by entry in its order, so
        // the sheet depends only on its own PayMode type.
        PickList list;
        m_dao.GetFundPayModeList(2, list, false, false);
        QList<PayMode> modes;
        for (int i = 0; i < list.count(); ++i)
            modes.append({list.at(i).id, list.at(i).text});
        return modes;
    }
    void ChangeDepositPayMode(int billId, int oldPayMode, int newPayMode, double money, int oldCardDetailId, int memberId,
                              const QString &billCode) override
    {
        m_accounts.ChangeDepositPayMode(billId, oldPayMode, newPayMode, money, oldCardDetailId, memberId, billCode);
    }
    void RevokeDepositBill(int billId) override
    {
        // The revocation has two halves: the data access object handles the shop's bill and hands
        // the affected detail ids to the callback, which cancels them at the card-account client
        // under the same bill id. Calling only one half would leave the two sides disagreeing.
        Tdm_AccountMgr *accounts = &m_accounts;
        m_dao.RevokeDepositBill(billId,
                                [accounts, billId](const QList<int> &details) { accounts->CancelDepositDetails(billId, details); });
    }
    // Returns the trade's id and writes its kind into payKind; together they are what the refund
    // screen takes.
    int PaidTrade(int billId, int &payKind) override { return m_dao.GetBillPaidTrade(2, billId, payKind); }
    void KeepRefundRepair(const QString &billCode, int cardId, int memberId, double money, int tradeId,
                          const QString &cause) override
    {
        // The trade id travels inside the parameter string under TradeID, as AddRepairRecord takes
        // no argument for it; trade 57 is stored as the text "57". Code that reads these repair
        // records relies on that key and on the SaveMoneyBill_Revoke name.
        QString data;
        Tvx_StrTools::SetParamValue(data, QStringLiteral("TradeID"), QString::number(tradeId));
        m_accounts.AddRepairRecord(QStringLiteral("SaveMoneyBill_Revoke"), billCode, QString(), cardId, memberId, money,
                                   data, cause);
    }
    void DepositDayChanged(const QDate &day) override
    {
        // A corrected deposit changes figures already calculated for its day, so the day is handed
        // to the member controller for recalculation.
        m_members.controller().OnSaveMoneyBackCalc(day);
    }
    void EnqueueUpload(const QString &table, int id, int action) override
    {
        m_uploads.Enqueue(table, QString(), id, action, false);
    }

private:
    Tdm_DAO &m_dao;
    Tdm_RemoteSvr &m_remote;
    Tdm_AccountMgr &m_accounts;
    MemberModules &m_members;
    Tdm_UploadRecords &m_uploads;
};

// Adapts the wallet's refund dialog to the sheets. Only the trade id, its kind and the parent
// window vary; the other dialog arguments are fixed here, and the dialog's own result is returned.
class TradeRefundScreen : public ITradeRefundScreen
{
public:
    explicit TradeRefundScreen(Tdm_Alipay &wallet) : m_wallet(wallet) {}
    bool Refund(int tradeId, int payKind, QWidget *parent) override
    {
        return Tfm_AlipayTradeRefund::Execute(m_wallet, tradeId, QString(), payKind, 0, QDateTime(), true, parent);
    }

private:
    Tdm_Alipay &m_wallet;
};

// Passes the query text to the server and its reply back unchanged; building the one and parsing
// the other is left to the caller.
class MemberCreditQuery : public IMemberCreditQuery
{
public:
    explicit MemberCreditQuery(Tdm_RemoteSvr &remote) : m_remote(remote) {}
    QString ShopTimeRangeOptTotal(const QString &args) override { return m_remote.MemberCredit_ShopTimeRangeOptTotal(args); }

private:
    Tdm_RemoteSvr &m_remote;
};

// The bill audit's rules, commission and rebuilds over the commission
// look-ups, the sale module and the back-calculation.
class BillAuditHost : public IBillAuditHost
{
public:
    BillAuditHost(TDMSys &sys, Tdm_DAO &dao, TDM_Sale &sale, TDM_Employee &employee, Tdm_BackCalc &backCalc)
        : m_sys(sys), m_dao(dao), m_sale(sale), m_employee(employee), m_backCalc(backCalc)
    {
    }

    Rules ReadRules(int employeeId, int itemId, int operateId, int operateId2, bool designated, int buyerType,
                    int cardTypeId) override
    {
        const TDM_Model_BasicData_SystemProfile &p = m_sys.SystemProfile();
        // The switches are read at each call and not kept in the object. They steer both look-ups
        // below, so the turnover and the gain rules of one line rest on the same settings.
        const bool useDefault = p.GetBool(905, false), distMember = p.GetBool(906, false), distCost = p.GetBool(920, false);
        // The card type counts only while setting 924 is on: with card type 7 and the setting off,
        // both look-ups receive 0.
        const int cardType = p.GetBool(924, false) ? cardTypeId : 0;
        Rules r;
        // Buyer type 3 asks for the member rule (2) only if setting 906 is on, otherwise for rule
        // 1. The gain look-up below differs: it gets 2 for buyer type 3 in either case, and the
        // switch as a separate argument.
        m_dao.GetItemTurnoverSettings(itemId, operateId, operateId2, employeeId, distMember && buyerType == 3 ? 2 : 1,
                                         cardType, designated,
                                         m_sale.GetFlag(SaleSettings::CopyItemOptRateToPersTurnoverRate),
                                         useDefault, r.turnoverRate, r.turnoverValue);
        // Both pairs start at zero, so a look-up that leaves one untouched yields no gain instead
        // of an undefined amount.
        double rate = 0, value = 0, rateA = 0, valueA = 0;
        m_dao.GetItemGainSettings(employeeId, itemId, operateId, operateId2, buyerType == 3 ? 2 : 1, cardType, true,
                                     useDefault, distMember, distCost, rate, value, rateA, valueA, r.costRate, r.costValue);
        // One look-up returns the ordinary pair and the pair for designated service, and the
        // choice is made here: with rate 5 and rateA 8, a designated employee gets 8. The cost
        // rate and value have no such split and are written straight into the result.
        r.gainRate = designated ? rateA : rate;
        r.gainValue = designated ? valueA : value;
        return r;
    }
    std::vector<double> CalcLineGains(int itemId, const LineMoney &line, const std::vector<GainInput> &persons) override
    {
        std::vector<double> out;
        // The audit's line and employees are translated into the cashier's own types, so that an
        // audited bill goes through the same calculation as a sale. Note the change of name:
        // itemGainRate becomes jointRate.
        SaleLineGains::Line l;
        l.total = line.total;
        l.discount = line.discount;
        l.payMoney = line.payMoney;
        l.fundMoney = line.fundMoney;
        l.amount = line.amount;
        l.jointRate = line.itemGainRate;
        l.coefficient = line.coefficient;
        std::vector<SaleLineGains::Employee> employees;
        for (const GainInput &p : persons)
            employees.push_back({p.operateRate, p.gainRate, p.gainValue, p.costRate, p.costValue, p.turnoverMoney, p.beforeCost});
        // The item decides the calculation mode. The amounts are returned in the order the
        // cashier's calculation gives them, with no employee id attached, so that order must be
        // kept.
        for (const SaleLineGains::Gain &g : m_sale.CalcLineGains(m_dao.GetItemGainCalcModeId(itemId), l, employees))
            out.push_back(g.money);
        return out;
    }
    DefaultBases Defaults() override
    {
        // Three of the bases are settings of the employee module; whether turnover is taken net of
        // cost is a flag of the cashier.
        DefaultBases d;
        d.gainBase = m_employee.GetGainBaseMoneyMode();
        d.costBase = m_employee.GetCostBaseMoneyMode();
        d.turnoverBase = m_employee.GetTurnoverBaseMoneyMode();
        d.turnoverNetOfCost = m_sale.GetFlag(SaleSettings::IsItemCostCalcTurnover);
        return d;
    }
    void RebuildDay(DayTable table, const QDate &day) override
    {
        DbConnection *db = &m_sys.ADOConnSQL();
        // The day runs from its own midnight to the next one: for the 31st of a month, e is 00:00
        // on the 1st of the following month. addDays handles the change of month and year.
        const QDateTime s(day, QTime(0, 0)), e(day.addDays(1), QTime(0, 0));
        // The rebuild calls the calculation directly instead of queueing a task, so it is done
        // when this returns. There is no default branch: a new DayTable value does nothing until
        // it gets a case here.
        switch (table) {
        case DayTable::EmployeeItemTurnover:
            m_backCalc.CalcEmployeeItemTurnover(db, s, e);
            break;
        case DayTable::EmployeeTurnoverTotal:
            m_backCalc.CalcEmployeeTurnoverTotal(db, s, e);
            break;
        case DayTable::ItemTurnover:
            m_backCalc.CalcItemTurnover(db, s, e);
            break;
        case DayTable::CardOperateHistory:
            m_backCalc.CalcCardOperateHistory(0, db, s, e);
            break;
        }
    }

private:
    TDMSys &m_sys;
    Tdm_DAO &m_dao;
    TDM_Sale &m_sale;
    TDM_Employee &m_employee;
    Tdm_BackCalc &m_backCalc;
};

} // namespace

BusinessSheetModules::BusinessSheetModules(TDMSys &sys, Tdm_Common &common, Tdm_DAO &dao, Tdm_RemoteSvr &remote,
                                           Tdm_UploadRecords &uploads, Tdm_AccountMgr &accounts, MemberModules &members,
                                           TDM_Sale &sale, TDM_Employee &employee, BackCalcModules &figures,
                                           MessagingModules &messaging, Tdm_Alipay &wallet, TdmSystemWin &systemWin)
    : m_sys(sys), m_common(common)
{
    Tdm_BackCalc &backCalc = figures.backCalc();
    // The sheets receive this object while it is still being built. That works because m_sys and
    // m_common are set in the initialiser list, before any sheet exists, and the shop methods use
    // nothing else.
    m_saleStatus = std::make_unique<SaleStatusSheet>(sys.ADOConnSQL(), figures.daySources(), *this);
    // Each adapter is created before the sheet that takes it by reference; the pairs must stay in
    // this order.
    m_depositCorrections = std::make_unique<DepositCorrections>(dao, remote, accounts, members, uploads);
    m_refunds = std::make_unique<TradeRefundScreen>(wallet);
    m_depositDetails = std::make_unique<CardSufficientWithdrawalDetails>(sys.ADOConnSQL(), *m_depositCorrections, *this);
    m_creditQuery = std::make_unique<MemberCreditQuery>(remote);
    m_memberCredit = std::make_unique<MemberCreditOperateTotal>(dao, *m_creditQuery);
    m_auditHost = std::make_unique<BillAuditHost>(sys, dao, sale, employee, backCalc);
    m_billAudit = std::make_unique<BillTrialSheet>(sys.ADOConnSQL(), dao, sys.DBLock(), backCalc, *m_auditHost,
                                                   &uploads);   // always server mode
    // The services carry plain pointers, some to sheets owned here and some into the
    // back-calculation and messaging modules. All of them must stay alive for as long as the
    // registered windows can be opened.
    BusinessSheetServices services;
    services.billAudit = m_billAudit.get();
    services.depositDetails = m_depositDetails.get();
    services.refunds = m_refunds.get();
    services.memberCredit = m_memberCredit.get();
    services.shop = this;
    services.saleStatus = m_saleStatus.get();
    services.businessDay = &figures.businessDay();
    services.sms = &messaging.sms();
    BusinessSheetForms::Register(systemWin, services);
}

// Defaulted here and not in the header, because freeing the members needs their complete types,
// which only this file includes.
BusinessSheetModules::~BusinessSheetModules() = default;

QList<IBusinessSheetShop::ExtraPayMode> BusinessSheetModules::ExtraPayModes()
{
    QList<ExtraPayMode> modes;
    const MemTable &t = m_common.PayModeExtra();
    // Every row is returned, hidden modes too, with bitShow passed on as a flag; filtering is up
    // to the sheet.
    for (int row = 0; row < t.rowCount(); ++row) {
        const MemRow r(t, row);
        ExtraPayMode m;
        m.payMode = r.value(QStringLiteral("intPayMode")).toInt();
        m.name = r.value(QStringLiteral("vhrName")).toString();
        m.show = r.value(QStringLiteral("bitShow")).toBool();
        m.canSale = r.value(QStringLiteral("bitCanSale")).toBool();
        m.canFund = r.value(QStringLiteral("bitCanFund")).toBool();
        m.canBack = r.value(QStringLiteral("bitCanBack")).toBool();
        m.isIncome = r.value(QStringLiteral("bitIsIncome")).toBool();
        modes.append(m);
    }
    return modes;
}

QString BusinessSheetModules::ShopName() { return m_sys.GetShopName(); }

QString BusinessSheetModules::BossMobile() { return m_sys.GetBossMobilePhone(); }

bool BusinessSheetModules::NewAccountStyle()
{
    // The parameter is free text, so it is trimmed and compared without regard to case: " TRUE "
    // and "1" switch the style on, while "yes" or an absent parameter leaves it off.
    const QString v = m_common.GetRunParam(QStringLiteral("EnableACNewStyle"), QStringLiteral("false")).trimmed();
    return v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || v == QLatin1String("1");
}

QDate BusinessSheetModules::BusinessDate() { return m_sys.GetBusinessDate(); }

QDateTime BusinessSheetModules::Now() { return m_sys.GetNow(); }

// Anything but an outright refusal counts as a right, so a level between refusal and full access
// also passes.
bool BusinessSheetModules::HasRight(int functionId) { return m_sys.GetPurview(functionId) != plRefuse; }

// The id is converted to a number; one that is not numeric becomes 0.
int BusinessSheetModules::UserID() { return m_sys.User().ID().toInt(); }

} // namespace quellix
