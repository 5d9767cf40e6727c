#pragma once

#include "commission/sheets/CommissionSheetServices.h"

namespace quellix {

class TDMSys;
class TDM_Employee;
class TDM_Sale;
class TDM_Thread;
class Tdm_AccountMgr;
class Tdm_UploadRecords;

// What the commission sheets read of other folders: the employee module's
// calculation settings, the user's right, the sale settings, the card's type
// on the server, the recalculation queue and the employees' upload. The
// modules are those start-up made before the sheets.
class CommissionSheetNeighbours : public ITurnoverCalcSettings, public ICardGainReview, public IEmployeeUploads
{
public:
    CommissionSheetNeighbours(TDM_Employee &employee, TDMSys &sys, TDM_Sale &sale, Tdm_AccountMgr &accounts,
                              TDM_Thread &thread, Tdm_UploadRecords &uploads)
        : m_employee(employee), m_sys(sys), m_sale(sale), m_accounts(accounts), m_thread(thread), m_uploads(uploads)
    {
    }

    int CalcMode() override;
    void SetCalcMode(int mode) override;
    int SectionMode() override;
    void SetSectionMode(int mode) override;
    int MonthFirstDay() override;
    void SetMonthFirstDay(int day) override;
    bool PerCategory() override;
    bool Tiered() override;
    bool DistSpecify() override;
    bool DistBillKind() override;
    bool CardTurnover() override;

    bool MayModify() override;
    bool CanChangeTurnover() override;
    bool TurnoverFromOperate() override;
    bool HasDefault() override;
    int CardTypeOfCard(int cardId) override;
    void QueueDayRecalc(int taskType, const QDate &day) override;

    void UploadAllEmployees(bool asynchronous, bool skipDeleted) override;

private:
    TDM_Employee &m_employee;
    TDMSys &m_sys;
    TDM_Sale &m_sale;
    Tdm_AccountMgr &m_accounts;
    TDM_Thread &m_thread;
    Tdm_UploadRecords &m_uploads;
};

} // namespace quellix
