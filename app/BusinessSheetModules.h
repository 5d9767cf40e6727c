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
class MemberCreditOperateTotal;
class ProgramModules;
class SaleStatusSheet;

// The business sheets of a run over the system, common, member, stock and
// back-calculation modules start-up built before them; the sheets are
// declared under their function numbers here.
class BusinessSheetModules : public IBusinessSheetShop
{
public:
    explicit BusinessSheetModules(ProgramModules &modules);
    ~BusinessSheetModules() override;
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
    ProgramModules &m_modules;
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
