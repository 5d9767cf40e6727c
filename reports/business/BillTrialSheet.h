#pragma once

#include "IBillAuditHost.h"
#include "core/data/SheetRows.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace quellix {

class DbConnection;
class DbLock;
class IBackCalcQueue;
class IUploadQueue;
class Tdm_DAO;

// The manager's audit of one business day's settled bills: the bills with
// their lines, serving employees and payments, the correction of a line's
// serving employees with their commission and performance, the header's add
// code and sex, a line's note, the audit mark, and the rebuilds of the day's
// tables. Every change of serving employees queues the bill again.
class BillTrialSheet
{
public:
    // One row of a line's serving employees: one per item operation, or per
    // commission slot when the item has none.
    struct GainPerson
    {
        int id = 0;                 // Sale_EntryEmployee row, 0 new
        QString operateName;
        int operateId = 0, operateId2 = 0;
        QVariant operateRate;       // null: the operation has no rate
        int employeeId = 0;
        QString employeeCode, employeeName;
        bool specify = false;
        QVariant gainRate, gainValue, costRate, costValue;
        bool beforeCostGain = false;
        double gainMoney = 0;
        QVariant turnoverRate, turnoverValue;
        double turnoverMoney = 0;
    };
    struct Day
    {
        QString date;
        SheetRows bills, lines, payments, timeDetails;
    };
    struct Filter
    {
        int cashierId = 0;          // 0 all
        int audit = 0;              // 0 all, 1 audited, 2 not audited
        QString addCode;
        int range = 0;              // 0 all, 1 without card swipe, 2 card bills
        int sort = 0;               // 0 bill code, 1 add code
        bool mergedTogether = false;
    };

    BillTrialSheet(DbConnection &db, Tdm_DAO &dao, DbLock &lock, IBackCalcQueue &queue, IBillAuditHost &host,
                   IUploadQueue *upload);
    BillTrialSheet(const BillTrialSheet &) = delete;
    BillTrialSheet &operator=(const BillTrialSheet &) = delete;

    QStringList BusinessDays();
    // "code:name" with the user's id, active users only.
    QList<QPair<int, QString>> Cashiers();
    QList<QPair<int, QString>> Employees();

    Day LoadDay(const QString &date);
    static std::vector<std::size_t> FilterBills(const SheetRows &bills, const Filter &filter);
    // The lines shown under a bill (its own and those of bills merged into it).
    static std::vector<std::size_t> LinesOf(const Day &day, int billId);
    static std::vector<std::size_t> PaymentsOf(const Day &day, int billId);

    QList<GainPerson> LoadPersons(const SheetRows &lines, std::size_t line);
    // The commission base of a line ("项目提成|基数").
    double GainBase(const SheetRows &lines, std::size_t line);
    // Re-reads the rules of a person whose employee or designation changed.
    void ReadRules(const Day &day, std::size_t line, GainPerson &person);
    // The performance money of a person on the line.
    double TurnoverMoney(const SheetRows &lines, std::size_t line, const GainPerson &person);
    // Computes the commissions and stores the persons of the line, then
    // queues the bill (reason 3).
    void StorePersons(const Day &day, std::size_t line, QList<GainPerson> &persons);

    void SetAudited(int billId, bool audited, int auditorId);
    void SaveHeader(int billId, const QString &addCode, int sex);
    void SaveNote(int lineId, const QString &note);

    // The day's commissions and performance computed again for every bill
    // not audited, then the day's employee item table rebuilt.
    void RecomputeDay(const QString &date);
    void RebuildDay(IBillAuditHost::DayTable table, const QString &date);

private:
    struct Bases
    {
        double turnover = 0, gain = 0, cost = 0;
        bool netOfCost = false;
    };
    Bases basesOf(const SheetRows &lines, std::size_t line);
    void enqueue(const QString &table, const QString &guid, int id, int action);

    DbConnection &m_db;
    Tdm_DAO &m_dao;
    DbLock &m_lock;
    IBackCalcQueue &m_queue;
    IBillAuditHost &m_host;
    IUploadQueue *m_upload;
};

} // namespace quellix
