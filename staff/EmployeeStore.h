#pragma once

#include "core/sys/DbQuerySource.h"

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <functional>

namespace quellix {

class DbConnection;
class MemTable;
class PickList;
class IRunContext;

// The rows of Employee as the employee list and editor see them: the list by
// job or by a find condition, one employee to edit with its checks, the
// status changes and deletion (the row stays, marked deleted). Every change
// is handed to the upload queue once it is stored.
class EmployeeStore
{
public:
    // The next code of a code rule after what the statement answers.
    using MakeNewCode = std::function<QString(const QString &maxCodeSql, const QString &kind)>;
    using QueueEmployee = std::function<void(int employeeId)>;

    // The columns the editor edits, in its order.
    static const QStringList &EditFields();

    // The clock stamps the day a new employee is entered (dtmCreateTime).
    EmployeeStore(DbConnection &db, MakeNewCode makeNewCode, QueueEmployee queueEmployee, IRunContext *clock = nullptr);

    // What the list's find dialog runs on.
    IQuerySource &QuerySource() { return m_querySource; }

    // The employees not deleted, by code; a job above 0 keeps that job's
    // alone, otherwise a condition of the find dialog (values bound) applies.
    void LoadList(MemTable &list, int jobId, const QString &condition = QString(), const QVariantList &params = {});

    // A new employee: regular (status 1) or on probation (0), of the job,
    // with the next code of the rule "员工编码".
    QVariantMap NewRecord(bool regular, int jobId);
    QString NextCode();
    // Raises "编辑时，未找到相应的数据对象！" when there is no such row.
    QVariantMap Load(int employeeId);
    // The first refusal of the record, with the field to correct; an empty
    // text when it may be stored.
    QString Check(const QVariantMap &record, QString *field = nullptr);
    // Inserts or updates the row (the record receives its intID) and queues
    // it for upload.
    int Save(QVariantMap &record);
    void MarkDeleted(int employeeId);
    // 0 probation, 1 regular, 2 left.
    void SetStatus(int employeeId, int status);

    // Whether generated codes have two digits (the rule's width "2") instead of four.
    bool TwoDigitCodes();
    void SetTwoDigitCodes(bool on);

    // The active entries under a top row of the code tree named `topName`
    // ("性别", "学历", "部门信息", "职务信息"), by their order and code.
    void FillBaseDataList(PickList &list, const QString &topName);

private:
    DbConnection &m_db;
    DbQuerySource m_querySource{m_db};
    MakeNewCode m_makeNewCode;
    QueueEmployee m_queueEmployee;
    IRunContext *m_clock;
};

} // namespace quellix
