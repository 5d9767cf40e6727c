#pragma once

#include "reports/framework/IReportContext.h"
#include "reports/framework/IReportMemberMoney.h"

#include <memory>

namespace quellix {

class IReportListScreens;
class ProgramModules;
class ReportForms;
class TDM_CodedReports;
class TDM_StoredReports;

// The report framework of a run: the stored reports, the coded reports and
// their windows under their function numbers. It answers the reports'
// questions about the running system (clock, shop, user, rights, extra pay
// modes) and the member module's deposits and withdrawals, reading the
// modules start-up built, which may come after it, when a report asks.
class ReportModules : public IReportContext, public IReportMemberMoney
{
public:
    explicit ReportModules(ProgramModules &modules);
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
    ProgramModules &m_modules;
    std::unique_ptr<TDM_StoredReports> m_stored;
    std::unique_ptr<TDM_CodedReports> m_coded;
    std::unique_ptr<ReportForms> m_forms;
};

} // namespace quellix
