#pragma once

#include "commission/ui/CardOperateGainSplit.h"

#include <QDate>
#include <QDateTime>
#include <QDomDocument>

#include <functional>

namespace quellix {

class CommissionStores;
class IEmployeeTurnoverRebuild;
class IDaoCommon;
class Tdm_DAO;
class Tfm_DisposeWaitDlg;

// What the commission sheets use, handed in by start-up.
struct CommissionSheetServices
{
    // The commission stores the sheets read and write through.
    CommissionStores *stores = nullptr;
    Tdm_DAO *dao = nullptr;
    // The common services a worker's own data access object reads through.
    IDaoCommon *common = nullptr;
    // The wait dialog of the fetches; none: the shared one (or none at all,
    // and the work runs in the window's thread).
    Tfm_DisposeWaitDlg *wait = nullptr;
    std::function<QDateTime()> now;

    // The monthly calculation (209): employee settings 116, 108, 117 read
    // and written back, 107, 112, 109 with 118, 123 read.
    std::function<int()> readCalcMode;
    std::function<void(int)> writeCalcMode;
    std::function<int()> readSectionMode;
    std::function<void(int)> writeSectionMode;
    std::function<int()> readMonthFirstDay;
    std::function<void(int)> writeMonthFirstDay;
    std::function<bool()> perCategory;     // 109
    std::function<bool()> tiered;          // 118
    std::function<bool()> distSpecify;     // 107
    std::function<bool()> distBillKind;    // 112
    std::function<bool()> cardTurnover;    // 123

    // The card-operation commission review (208).
    std::function<bool()> mayModify;       // right 207 not refused
    std::function<bool()> canChangeTurnover; // sale setting 258
    std::function<bool()> turnoverFromOperate; // sale setting 217
    std::function<bool()> hasDefault;      // setting 905
    CardOperateGainSplit::Calculators calculators;
    // The card's type on the chain's server; raises its failure.
    std::function<int(int cardId)> cardTypeOfCard;
    // Queues a day recalculation (task type, [day, day + 1)).
    std::function<void(int taskType, const QDate &day)> queueDayRecalc;

    // The employee synchronisation (715): a generic remote call behind the
    // wait dialog (1 done with the reply, 2 failed with the text, 3 ended by
    // the user) and the upload of every employee.
    std::function<int(const QString &verb, const QString &params, const QString &waitText, QDomDocument &reply,
                      QString &errorText)>
        remoteCallWaiting;
    std::function<void(bool asynchronous, bool skipDeleted)> uploadAllEmployees;

    // The turnover summaries (215, 517): the run parameters of the shop and
    // the rebuild of the employees' day totals.
    std::function<QString(const QString &name, const QString &defaultValue)> readRunParam;
    std::function<void(const QString &name, const QString &value)> writeRunParam;
    IEmployeeTurnoverRebuild *turnoverRebuild = nullptr;
};

} // namespace quellix
