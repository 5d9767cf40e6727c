#pragma once

#include "reports/framework/IReportContext.h"
#include "reports/framework/IReportMemberMoney.h"

#include <memory>

namespace quellix {

class DaoCommonAdapter;
class IReportListScreens;
class MemberModules;
class ReportForms;
class TDMSys;
class TDM_Sale;
class TdmSystemWin;
class TDM_CodedReports;
class TDM_StoredReports;

// The report framework of a run: the stored reports, the coded reports and
// their windows under their function numbers. It answers the reports'
// questions about the running system (clock, shop, user, rights, extra pay
// modes) and the member module's deposits and withdrawals, over the system,
// data-access, cashier and member modules start-up built before it.
class ReportModules : public IReportContext, public IReportMemberMoney
{
public:
    ReportModules(TDMSys &sys, DaoCommonAdapter &daoCommon, TDM_Sale &sale, MemberModules &members,
                  TdmSystemWin &systemWin);
    ~ReportModules() override;
    ReportModules(const ReportModules &) = delete;
    ReportModules &operator=(const ReportModules &) = delete;

    IReportListScreens &lists();

    // --- IReportContext ---
    QDateTime Now() override;
    QString ShopName() override;
    QString UserName() override;
    void NeedPurview(int functionId) override;
    QList<QPair<int, QString>> SaleExtraPayModes() override;

    // --- IReportMemberMoney ---
    bool BusinessDayWindow(const QDate &begin, const QDate &end, QDateTime &start, QDateTime &finish) override;
    SheetRows SaveMoneyBills(const QDateTime &start, const QDateTime &finish, int operatorId) override;
    SheetRows SaveMoneyDays(const QDateTime &start, const QDateTime &finish, int operatorId) override;
    SheetRows Withdrawals(const QDateTime &start, const QDateTime &finish, int operatorId) override;
    SheetRows WithdrawalDays(const QDateTime &start, const QDateTime &finish, int operatorId) override;

private:
    TDMSys &m_sys;
    DaoCommonAdapter &m_daoCommon;
    TDM_Sale &m_sale;
    MemberModules &m_members;
    std::unique_ptr<TDM_StoredReports> m_stored;
    std::unique_ptr<TDM_CodedReports> m_coded;
    std::unique_ptr<ReportForms> m_forms;
};

} // namespace quellix
