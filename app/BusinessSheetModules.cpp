#include "BusinessSheetModules.h"
#include "BackCalcModules.h"
#include "MemberModules.h"

#include "MessagingModules.h"
#include "ProgramModules.h"
#include "RequiredServices.h"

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
    // The card-account client takes the pay-mode changes; it is built before
    // these sheets, so it is taken once here and never looked for at a click.
    DepositCorrections(ProgramModules &m, Tdm_AccountMgr &accounts) : m_m(m), m_accounts(accounts) {}

    QList<PayMode> FundPayModes() override
    {
        PickList list;
        m_m.dao->GetFundPayModeList(2, list, false, false);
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
        Tdm_RemoteSvr *remote = m_m.remote.get();
        m_m.dao->RevokeDepositBill(billId, [remote](const QList<int> &details) {
            QStringList ids;
            for (int id : details)
                ids << QString::number(id);
            QString params;
            Tvx_StrTools::SetParamValue(params, QStringLiteral("DetailIDSet"), ids.join(QLatin1Char(',')));
            const QDomDocument reply = remote->CommonRemoteCall(QStringLiteral("card_accountdetailbatchcancel"), params);
            QString cause;
            if (!Tvx_XMLTools::CheckResult(reply, cause))
                throw Exception(cause);
        });
    }
    int PaidTrade(int billId, int &payKind) override { return m_m.dao->GetBillPaidTrade(2, billId, payKind); }
    void KeepRefundRepair(const QString &billCode, int cardId, int memberId, double money, int tradeId,
                          const QString &cause) override
    {
        QString data;
        Tvx_StrTools::SetParamValue(data, QStringLiteral("TradeID"), QString::number(tradeId));
        m_accounts.AddRepairRecord(QStringLiteral("SaveMoneyBill_Revoke"), billCode, QString(), cardId, memberId, money,
                                   data, cause);
    }
    void DepositDayChanged(const QDate &day) override
    {
        if (m_m.members)
            m_m.members->controller().OnSaveMoneyBackCalc(day);
    }
    void EnqueueUpload(const QString &table, int id, int action) override
    {
        if (m_m.uploadQueue)
            m_m.uploadQueue->Enqueue(table, QString(), id, action, false);
    }

private:
    ProgramModules &m_m;
    Tdm_AccountMgr &m_accounts;
};

class TradeRefundScreen : public ITradeRefundScreen
{
public:
    bool Refund(int tradeId, int payKind, QWidget *parent) override
    {
        Tdm_Alipay *alipay = Tdm_Alipay::Instance();
        if (!alipay)
            return false;
        return Tfm_AlipayTradeRefund::Execute(*alipay, tradeId, QString(), payKind, 0, QDateTime(), true, parent);
    }
};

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
    BillAuditHost(ProgramModules &m, Tdm_BackCalc &backCalc) : m_m(m), m_backCalc(backCalc) {}

    Rules ReadRules(int employeeId, int itemId, int operateId, int operateId2, bool designated, int buyerType,
                    int cardTypeId) override
    {
        const TDM_Model_BasicData_SystemProfile &p = m_m.sys->SystemProfile();
        const bool useDefault = p.GetBool(905, false), distMember = p.GetBool(906, false), distCost = p.GetBool(920, false);
        const int cardType = p.GetBool(924, false) ? cardTypeId : 0;
        Rules r;
        m_m.dao->GetItemTurnoverSettings(itemId, operateId, operateId2, employeeId, distMember && buyerType == 3 ? 2 : 1,
                                         cardType, designated,
                                         m_m.sale && m_m.sale->GetFlag(SaleSettings::CopyItemOptRateToPersTurnoverRate),
                                         useDefault, r.turnoverRate, r.turnoverValue);
        double rate = 0, value = 0, rateA = 0, valueA = 0;
        m_m.dao->GetItemGainSettings(employeeId, itemId, operateId, operateId2, buyerType == 3 ? 2 : 1, cardType, true,
                                     useDefault, distMember, distCost, rate, value, rateA, valueA, r.costRate, r.costValue);
        r.gainRate = designated ? rateA : rate;
        r.gainValue = designated ? valueA : value;
        return r;
    }
    std::vector<double> CalcLineGains(int itemId, const LineMoney &line, const std::vector<GainInput> &persons) override
    {
        std::vector<double> out;
        if (!m_m.sale)
            return std::vector<double>(persons.size(), 0.0);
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
        for (const SaleLineGains::Gain &g : m_m.sale->CalcLineGains(m_m.dao->GetItemGainCalcModeId(itemId), l, employees))
            out.push_back(g.money);
        return out;
    }
    DefaultBases Defaults() override
    {
        DefaultBases d;
        if (m_m.employee) {
            d.gainBase = m_m.employee->GetGainBaseMoneyMode();
            d.costBase = m_m.employee->GetCostBaseMoneyMode();
            d.turnoverBase = m_m.employee->GetTurnoverBaseMoneyMode();
        }
        d.turnoverNetOfCost = m_m.sale && m_m.sale->GetFlag(SaleSettings::IsItemCostCalcTurnover);
        return d;
    }
    void RebuildDay(DayTable table, const QDate &day) override
    {
        DbConnection *db = &m_m.sys->ADOConnSQL();
        const QDateTime s(day, QTime(0, 0)), e(day.addDays(1), QTime(0, 0));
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
    ProgramModules &m_m;
    Tdm_BackCalc &m_backCalc;
};

} // namespace

BusinessSheetModules::BusinessSheetModules(ProgramModules &modules) : m_modules(modules)
{
    TDMSys *s = modules.sys.get();
    // The deposit corrections and the audit's rebuilds cannot work without the
    // card-account client and the back-calculation: a start-up that built
    // neither stops here, not at a cashier's click.
    RequiredServices required;
    required.Need(QStringLiteral("经营报表"), QStringLiteral("Tdm_AccountMgr"), modules.accountMgr);
    required.Need(QStringLiteral("经营报表"), QStringLiteral("Tdm_BackCalc"), modules.backCalcModules);
    required.Verify();
    m_saleStatus = std::make_unique<SaleStatusSheet>(s->ADOConnSQL(), modules.backCalcModules->daySources(), *this);
    m_depositCorrections = std::make_unique<DepositCorrections>(modules, *modules.accountMgr);
    m_refunds = std::make_unique<TradeRefundScreen>();
    m_depositDetails = std::make_unique<CardSufficientWithdrawalDetails>(s->ADOConnSQL(), *m_depositCorrections, *this);
    m_creditQuery = std::make_unique<MemberCreditQuery>(*modules.remote);
    m_memberCredit = std::make_unique<MemberCreditOperateTotal>(*modules.dao, *m_creditQuery);
    m_auditHost = std::make_unique<BillAuditHost>(modules, modules.backCalcModules->backCalc());
    m_billAudit = std::make_unique<BillTrialSheet>(s->ADOConnSQL(), *modules.dao, s->DBLock(), modules.backCalcModules->backCalc(), *m_auditHost,
                                                   modules.uploadQueue.get());   // always server mode
    BusinessSheetServices services;
    services.billAudit = m_billAudit.get();
    services.depositDetails = m_depositDetails.get();
    services.refunds = m_refunds.get();
    services.memberCredit = m_memberCredit.get();
    services.shop = this;
    services.saleStatus = m_saleStatus.get();
    services.businessDay = &modules.backCalcModules->businessDay();
    services.sms = modules.messaging ? &modules.messaging->sms() : nullptr;
    BusinessSheetForms::Register(*modules.systemWin, services);
}

BusinessSheetModules::~BusinessSheetModules() = default;

QList<IBusinessSheetShop::ExtraPayMode> BusinessSheetModules::ExtraPayModes()
{
    QList<ExtraPayMode> modes;
    const MemTable &t = m_modules.common->PayModeExtra();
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

QString BusinessSheetModules::ShopName() { return m_modules.sys->GetShopName(); }

QString BusinessSheetModules::BossMobile() { return m_modules.sys->GetBossMobilePhone(); }

bool BusinessSheetModules::NewAccountStyle()
{
    const QString v = m_modules.common->GetRunParam(QStringLiteral("EnableACNewStyle"), QStringLiteral("false")).trimmed();
    return v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || v == QLatin1String("1");
}

QDate BusinessSheetModules::BusinessDate() { return m_modules.sys->GetBusinessDate(); }

QDateTime BusinessSheetModules::Now() { return m_modules.sys->GetNow(); }

bool BusinessSheetModules::HasRight(int functionId) { return m_modules.sys->GetPurview(functionId) != plRefuse; }

int BusinessSheetModules::UserID() { return m_modules.sys->User().ID().toInt(); }

} // namespace quellix
