#pragma once

#include "core/sys/DbQuerySource.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QTime>
#include <QVariantList>

class QSqlQuery;

namespace quellix {

class DbConnection;
class MemTable;

// Attendance entered by hand: the shifts, the evaluations (a reward or a
// penalty of a fixed amount) and the records that name both for an
// employee. An audited record is final: its amount goes into the wage sheet.
class CheckWorkStore
{
public:
    struct Shift
    {
        int id = 0; // 0: new
        int showNo = 0;
        QString name;
        QString begin; // "HH:mm:ss"
        QString end;
    };

    struct Status
    {
        int id = 0;
        int showNo = 0;
        QString name;
        int inOut = 0;     // 0 special, 1 on duty, 2 off duty
        int property = -1; // -1 penalty, 1 reward
        double money = 0;
    };

    struct Record
    {
        int id = 0;
        int workClassId = 0;
        QString workClass;
        QString beginTime, endTime;
        int employeeId = 0;
        QString employeeCode, employeeName;
        int inOut = -1; // -1: not chosen
        int statusId = 0;
        QString status;
        int property = 0;
        double money = 0;
        QString editReason;
        QDateTime factTime;
        int checkType = 0;
        bool audited = false;
        QString editMan;
    };

    explicit CheckWorkStore(DbConnection &db);

    // What the list's find dialog runs on.
    IQuerySource &QuerySource() { return m_querySource; }

    // The lists the screens show, with the kinds as their texts.
    void LoadShiftList(MemTable &list);
    void LoadStatusList(MemTable &list);
    // Records registered in [from, to).
    void LoadRecordList(MemTable &list, const QDate &from, const QDate &to);
    // Records the find dialog's condition (over the list's own columns,
    // values bound) selects.
    void FindRecordList(MemTable &list, const QString &condition, const QVariantList &params);

    // ---- shifts ------------------------------------------------------------
    QList<Shift> Shifts();
    // Raises "编辑时，未找到相应的数据对象！" when there is none.
    Shift LoadShift(int id);
    // The first refusal and its field ("vhrName", "dtmBegin", "dtmEnd");
    // empty when the shift may be stored. Rewrites the times "HH:mm:ss".
    QString CheckShift(Shift &shift, QString *field = nullptr);
    void SaveShift(Shift &shift);
    void DeleteShift(int id);

    // ---- evaluations -------------------------------------------------------
    QList<Status> Statuses();
    Status LoadStatus(int id);
    QString CheckStatus(const Status &status, QString *field = nullptr);
    void SaveStatus(Status &status);
    void DeleteStatus(int id);

    // ---- records -----------------------------------------------------------
    // Registered in [from, to), by id.
    QList<Record> Records(const QDate &from, const QDate &to);
    Record LoadRecord(int id);
    // Employees who have not left, as "code(name)".
    QList<QPair<int, QString>> EmployeeChoices();
    // Checks and stores the record with fresh copies of its shift, employee
    // and evaluation; counts the save, audits it when asked, names the
    // editor on a change and stamps the registration time unless one was
    // given by hand. Raises the refusal.
    void SaveRecord(Record &record, bool audit, const QString &editMan, bool keepFactTime, const QDateTime &now);
    // Raises "不能删除，该考勤记录已经审核" for an audited record.
    void DeleteRecord(int id);
    // Raises "该考勤记录已经审核" when it was audited already.
    void AuditRecord(int id);
    // Every unaudited record of every month.
    void AuditAll();

private:
    static Record recordOf(QSqlQuery &q);
    QList<Record> records(const QString &where, const QVariantList &params);

    DbConnection &m_db;
    DbQuerySource m_querySource{m_db};
};

} // namespace quellix
