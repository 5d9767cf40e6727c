/*
 * Declares the owner of the business sheets, which also answers their questions about the shop,
 * the user and the clock. It keeps the sheets and their adapters behind owning pointers to types
 * that are only declared here, so including this header does not pull in the sheets' own headers.
 */
#pragma once

#include "reports/business/IBusinessSheetShop.h"

#include <memory>

namespace quellix {

class BillTrialSheet;
class CardSufficientWithdrawalDetails;
class IBillAuditHost;
class IDepositCorrections;
class IMemberCreditQuery;
class ITradeRefundScreen;
class Tdm_Alipay;
class MemberCreditOperateTotal;
class BackCalcModules;
class MemberModules;
class MessagingModules;
class TDMSys;
class TDM_Employee;
class TDM_Sale;
class Tdm_AccountMgr;
class Tdm_Common;
class Tdm_DAO;
class Tdm_RemoteSvr;
class Tdm_UploadRecords;
class TdmSystemWin;
class SaleStatusSheet;

// The business sheets of a run over the system, common, member, cashier,
// employee, card-account and back-calculation modules start-up built before
// them; the sheets are declared under their function numbers here.
class BusinessSheetModules : public IBusinessSheetShop
{
public:
    BusinessSheetModules(TDMSys &sys, Tdm_Common &common, Tdm_DAO &dao, Tdm_RemoteSvr &remote, Tdm_UploadRecords &uploads,
                         Tdm_AccountMgr &accounts, MemberModules &members, TDM_Sale &sale, TDM_Employee &employee,
                         BackCalcModules &figures, MessagingModules &messaging, Tdm_Alipay &wallet,
                         TdmSystemWin &systemWin);
    // Must be defined where the sheet types are complete, as the owning pointers below cannot free
    // a type that is only declared.
    ~BusinessSheetModules() override;
    // Not copyable: the sheets hold a reference to this very object as their shop.
    BusinessSheetModules(const BusinessSheetModules &) = delete;
    BusinessSheetModules &operator=(const BusinessSheetModules &) = delete;

    SaleStatusSheet &saleStatus() { return *m_saleStatus; }

    // --- IBusinessSheetShop ---
    QList<ExtraPayMode> ExtraPayModes() override;
    QString ShopName() override;
    QString BossMobile() override;
    bool NewAccountStyle() override;
    QDate BusinessDate() override;
    QDateTime Now() override;
    bool HasRight(int functionId) override;
    int UserID() override;

private:
    TDMSys &m_sys;
    Tdm_Common &m_common;
    // Members are freed from the last to the first, so a sheet has to be declared after the
    // adapter it refers to, as m_billAudit is after m_auditHost.
    std::unique_ptr<SaleStatusSheet> m_saleStatus;
    std::unique_ptr<IDepositCorrections> m_depositCorrections;
    std::unique_ptr<ITradeRefundScreen> m_refunds;
    std::unique_ptr<CardSufficientWithdrawalDetails> m_depositDetails;
    std::unique_ptr<IMemberCreditQuery> m_creditQuery;
    std::unique_ptr<MemberCreditOperateTotal> m_memberCredit;
    std::unique_ptr<IBillAuditHost> m_auditHost;
    std::unique_ptr<BillTrialSheet> m_billAudit;
};

} // namespace quellix
