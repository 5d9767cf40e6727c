/*
 * Reads and writes the Employee rows behind the list and the editor. A record travels as a map
 * keyed by column name: NewRecord or Load makes it, the editor changes it, Check looks for a
 * reason to refuse it, and Save checks again before it inserts or updates. Saving, marking as
 * deleted and changing the status run their statement first and then call the queue callback, if
 * there is one. New codes come from a second callback, whose rule row the two-digit switch edits.
 */
#include "EmployeeStore.h"

#include "core/sys/IRunContext.h"

#include "TDM_Employee.h"
#include "ListRefill.h"
#include "core/data/MemTable.h"
#include "core/sys/DbConnection.h"
#include "core/tools/Exceptions.h"
#include "data_access/PickList.h"
#include "data_access/WageAmounts.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace quellix {

namespace {

// Serves both as the kind given to the code maker and as the vhrKey of the rule's row, so the two
// uses can't drift apart.
const QString kEmployeeCodeKind = QStringLiteral("员工编码");

// Another employee not deleted with this value in the column; `column`
// comes only from this file.
bool usedByOther(DbConnection &db, const char *column, const QString &value, int ownId)
{
    // A column name can't be bound, so it is put into the text while the values stay bound. If
    // employee 7 holds code "0012", the check finds 0 others for record 7 but 1 for a new record
    // with id 0. A null bitIsDel counts as not deleted.
    return db.scalar(QStringLiteral("select count(*) from Employee where %1=? and intID<>? "
                                    "and (bitIsDel is null or bitIsDel=0)")
                         .arg(QLatin1String(column)),
                     {value, ownId}, 0)
               .toInt()
        > 0;
}

} // namespace

const QStringList &EmployeeStore::EditFields()
{
    // Save builds its column list and its values from this one order. A column added here is
    // written on every save, as null where the record lacks it. The spelling vrhNativePlace is the
    // column's own and must stay.
    static const QStringList fields = {
        QStringLiteral("vhrCode"),     QStringLiteral("vhrName"),       QStringLiteral("vhrSex"),
        QStringLiteral("dtmBirthday"), QStringLiteral("vhrCardNO"),     QStringLiteral("dtmWork"),
        QStringLiteral("intDeptID"),   QStringLiteral("intJobID"),      QStringLiteral("vhrAddress"),
        QStringLiteral("vhrPostNO"),   QStringLiteral("vhrMobile"),     QStringLiteral("vhrLinkTel"),
        QStringLiteral("vhrEMail"),    QStringLiteral("vhrQQ"),         QStringLiteral("vhrDiploma"),
        QStringLiteral("vrhNativePlace"), QStringLiteral("decBasePay"), QStringLiteral("vhrEmpCardCode"),
        QStringLiteral("intStatus"),   QStringLiteral("bitIsDel")};
    return fields;
}

EmployeeStore::EmployeeStore(DbConnection &db, MakeNewCode makeNewCode, QueueEmployee queueEmployee, IRunContext *clock)
    : m_db(db), m_makeNewCode(std::move(makeNewCode)), m_queueEmployee(std::move(queueEmployee)), m_clock(clock)
{
}

void EmployeeStore::LoadList(MemTable &list, int jobId, const QString &condition, const QVariantList &params)
{
    QString filter;
    QVariantList values;
    // A job above 0 wins, and the condition is then ignored together with its params. Otherwise
    // the condition goes into the statement as text, so params must match its question marks in
    // number and order.
    if (jobId > 0) {
        filter = QStringLiteral(" and intJobID=?");
        values << jobId;
    } else if (!condition.trimmed().isEmpty()) {
        filter = QStringLiteral(" and ") + condition;
        values = params;
    }
    // The status is named inside, so the find dialog can compare its text too.
    QSqlQuery q = m_db.query(
        QStringLiteral("select * from (select b.*, case b.intStatus when 0 then '试用' when 1 then '正式' "
                       "when 2 then '离职' else '' end as vhrStatus from (")
            + TDM_Employee::EmployeeSql() + QStringLiteral(") b) a where intID>0") + filter
            + QStringLiteral(" order by vhrCode"),
        values);
    RefillList(list, q);
}

QString EmployeeStore::NextCode()
{
    // Nothing is reserved here. If another employee is stored with the same code before this one
    // is saved, Check refuses it.
    return m_makeNewCode(QStringLiteral("Select Max(iif(vhrCode is null, 0, vhrCode)) as maxcode From Employee "
                                        "Where bitIsDel = 0 And vhrCode Between '0%' and '9%'"),
                         kEmployeeCodeKind);
}

QVariantMap EmployeeStore::NewRecord(bool regular, int jobId)
{
    QVariantMap r;
    // The 0 makes Save insert, and lets the duplicate checks compare with every stored employee.
    // Editor columns not set here are stored as null unless the editor fills them.
    r[QStringLiteral("intID")] = 0;
    r[QStringLiteral("intStatus")] = regular ? 1 : 0;
    r[QStringLiteral("intJobID")] = jobId > 0 ? jobId : 0;
    r[QStringLiteral("bitIsDel")] = 0;
    r[QStringLiteral("vhrCode")] = NextCode();
    return r;
}

QVariantMap EmployeeStore::Load(int employeeId)
{
    QSqlQuery q = m_db.query(QStringLiteral("select * from Employee where intID=?"), {employeeId});
    // An id of 0 is refused even if a row had it, because 0 marks a record not stored yet. Rows
    // marked deleted are still found.
    if (employeeId == 0 || !q.next())
        throw Exception(QStringLiteral("编辑时，未找到相应的数据对象！"));
    QVariantMap r;
    const QSqlRecord rec = q.record();
    // Takes all columns of the row, more than the editor edits; Save picks out its own fields and
    // the intID and ignores the rest.
    for (int i = 0; i < rec.count(); ++i)
        r[rec.fieldName(i)] = q.value(i);
    return r;
}

QString EmployeeStore::Check(const QVariantMap &record, QString *field)
{
    const int id = record.value(QStringLiteral("intID")).toInt();
    const QString code = record.value(QStringLiteral("vhrCode")).toString();
    const QString name = record.value(QStringLiteral("vhrName")).toString();
    const QString card = record.value(QStringLiteral("vhrEmpCardCode")).toString();
    // Names the column only when the caller asked for it; Save passes no `field`.
    auto refuse = [field](const char *column, const char *text) {
        if (field)
            *field = QLatin1String(column);
        return QString::fromUtf8(text);
    };
    if (code.trimmed().isEmpty())
        return refuse("vhrCode", "编码不能为空！");
    if (name.trimmed().isEmpty())
        return refuse("vhrName", "姓名不能为空！");
    if (usedByOther(m_db, "vhrCode", code, id))
        return refuse("vhrCode", "编码已被使用，请重新输入未使用的编码！");
    if (usedByOther(m_db, "vhrName", name, id))
        return refuse("vhrName", "姓名不能重复，请重新输入！");
    // The card is optional: an empty one skips the check, otherwise a second employee without a
    // card would be refused.
    if (!card.isEmpty() && usedByOther(m_db, "vhrEmpCardCode", card, id))
        return refuse("vhrEmpCardCode", "卡号不能重复，请重新输入！");
    // Base pay is added to every wage sheet as it is: never below 0, and
    // within the bound of every wage amount.
    const double basePay = record.value(QStringLiteral("decBasePay")).toDouble();
    if (basePay < 0)
        return refuse("decBasePay", "基本工资不能为负数！");
    // This refusal is already a QString and the lambda takes a plain literal, so the field is set
    // by hand.
    if (const QString refusal = WageAmounts::Refusal(QStringLiteral("基本工资"), basePay); !refusal.isEmpty()) {
        if (field)
            *field = QStringLiteral("decBasePay");
        return refusal;
    }
    return QString();
}

int EmployeeStore::Save(QVariantMap &record)
{
    // Checked again here because callers may not have done so; the exception comes before any
    // write and leaves the record unchanged.
    const QString refusal = Check(record);
    if (!refusal.isEmpty())
        throw Exception(refusal);
    const QStringList &fields = EditFields();
    QVariantList values;
    for (const QString &f : fields) {
        // A missing key is bound as null, so a partly filled record would clear the other columns.
        // Pass the whole record from Load or NewRecord.
        const QVariant v = record.value(f);
        values << (v.isValid() ? v : QVariant());
    }
    int id = record.value(QStringLiteral("intID")).toInt();
    if (id > 0) {
        QStringList sets;
        for (const QString &f : fields)
            sets << f + QStringLiteral("=?");
        // The id goes last because the question mark of the where clause follows those of the set
        // list.
        values << id;
        m_db.exec(QStringLiteral("update Employee set ") + sets.join(QStringLiteral(", "))
                      + QStringLiteral(" where intID=?"),
                  values);
    } else {
        // The attendance sheet counts no absence before the employee was entered.
        QStringList columns = fields;
        // Column and value are appended together, which keeps the placeholders equal in number: 20
        // fields, or 21 with a clock.
        if (m_clock) {
            columns << QStringLiteral("dtmCreateTime");
            values << m_clock->GetNow().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        }
        m_db.exec(QStringLiteral("insert into Employee (") + columns.join(QStringLiteral(", "))
                      + QStringLiteral(") values (") + QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", "))
                      + QStringLiteral(")"),
                  values);
        // Must be read before another insert on this connection. With the id in the record, a
        // second Save updates this row instead of inserting it twice.
        id = int(m_db.lastInsertId());
        record[QStringLiteral("intID")] = id;
    }
    if (m_queueEmployee)
        m_queueEmployee(id);
    return id;
}

void EmployeeStore::MarkDeleted(int employeeId)
{
    m_db.exec(QStringLiteral("update Employee set bitIsDel=1 where intID=?"), {employeeId});
    if (m_queueEmployee)
        m_queueEmployee(employeeId);
}

void EmployeeStore::SetStatus(int employeeId, int status)
{
    // The status is stored as given, without a range check.
    m_db.exec(QStringLiteral("update Employee set intStatus=? where intID=?"), {status, employeeId});
    if (m_queueEmployee)
        m_queueEmployee(employeeId);
}

bool EmployeeStore::TwoDigitCodes()
{
    // A missing row gives an empty text and so counts as four digits.
    return m_db.scalar(QStringLiteral("select vhrExplanation from BasicData_SystemProfile where vhrCategory='USERSET' "
                                      "and vhrKey=?"),
                       {kEmployeeCodeKind})
               .toString()
               .trimmed()
        == QLatin1String("2");
}

void EmployeeStore::SetTwoDigitCodes(bool on)
{
    // Only updates, so the rule's row has to exist already.
    m_db.exec(QStringLiteral("update BasicData_SystemProfile set vhrExplanation=? where vhrCategory='USERSET' and vhrKey=?"),
              {on ? QStringLiteral("2") : QStringLiteral("4"), kEmployeeCodeKind});
}

void EmployeeStore::FillBaseDataList(PickList &list, const QString &topName)
{
    // The join keeps direct children of a top row only. Entries are appended without clearing, so
    // a caller can put its own first entry into the list beforehand.
    QSqlQuery q = m_db.query(QStringLiteral("select a.intID, a.vhrName from BaseData a inner join BaseData p on "
                                            "a.intParentID=p.intID where p.intParentID=0 and p.vhrName=? "
                                            "and (a.bitIsStoped is null or a.bitIsStoped=0) "
                                            "order by a.intShowNO, a.vhrCode"),
                             {topName});
    while (q.next())
        list.append(q.value(1).toString(), q.value(0).toInt());
}

} // namespace quellix
