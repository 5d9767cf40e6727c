#pragma once

#include "commission/IGainMoneyCalculator.h"

#include <QDate>

namespace quellix {

class CommissionStores;
class ICommissionCalc;
class IEmployeeTurnoverRebuild;
class IDaoCommon;
class IRunContext;
class IWaitingCall;
class Tdm_DAO;
class Tfm_DisposeWaitDlg;

// The monthly calculation's settings (209): employee settings 116, 108, 117
// read and written back, 107, 112, 109 with 118, 123 read.
class ITurnoverCalcSettings
{
public:
    virtual ~ITurnoverCalcSettings() = default;

    virtual int CalcMode() = 0;
    virtual void SetCalcMode(int mode) = 0;
    virtual int SectionMode() = 0;
    virtual void SetSectionMode(int mode) = 0;
    virtual int MonthFirstDay() = 0;
    virtual void SetMonthFirstDay(int day) = 0;
    virtual bool PerCategory() = 0;  // 109
    virtual bool Tiered() = 0;       // 118
    virtual bool DistSpecify() = 0;  // 107
    virtual bool DistBillKind() = 0; // 112
    virtual bool CardTurnover() = 0; // 123
};

// What the card-operation commission review (208) needs beyond the stores.
class ICardGainReview
{
public:
    virtual ~ICardGainReview() = default;

    virtual bool MayModify() = 0;           // right 207 not refused
    virtual bool CanChangeTurnover() = 0;   // sale setting 258
    virtual bool TurnoverFromOperate() = 0; // sale setting 217
    virtual bool HasDefault() = 0;          // setting 905
    // The card's type on the chain's server; raises its failure.
    virtual int CardTypeOfCard(int cardId) = 0;
    // Queues a day recalculation (task type, [day, day + 1)).
    virtual void QueueDayRecalc(int taskType, const QDate &day) = 0;
};

// The upload of every employee, for the employee synchronisation (715).
class IEmployeeUploads
{
public:
    virtual ~IEmployeeUploads() = default;

    virtual void UploadAllEmployees(bool asynchronous, bool skipDeleted) = 0;
};

// What the commission sheets use, handed in by start-up. A missing
// interface reads as its settings off (and the computer's clock).
struct CommissionSheetServices
{
    // The commission stores the sheets read and write through.
    CommissionStores *stores = nullptr;
    // The month's turnover commission is calculated by the program's one
    // commission calculator.
    ICommissionCalc *commission = nullptr;
    Tdm_DAO *dao = nullptr;
    // The common services a worker's own data access object reads through.
    IDaoCommon *common = nullptr;
    // The wait dialog of the fetches; none: the shared one (or none at all,
    // and the work runs in the window's thread).
    Tfm_DisposeWaitDlg *wait = nullptr;
    // The business clock.
    IRunContext *context = nullptr;
    ITurnoverCalcSettings *calcSettings = nullptr;
    ICardGainReview *review = nullptr;
    // The money of the card operations' commission split.
    const IGainMoneyCalculator *calculator = nullptr;
    // The employee synchronisation (715): the generic remote call behind the
    // wait dialog and the upload of every employee.
    IWaitingCall *remote = nullptr;
    IEmployeeUploads *uploads = nullptr;

    // The turnover summaries (215, 517): the rebuild of the employees' day
    // totals; their switches are run parameters of the context.
    IEmployeeTurnoverRebuild *turnoverRebuild = nullptr;
};

} // namespace quellix
