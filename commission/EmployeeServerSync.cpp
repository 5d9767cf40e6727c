/*
 * Parses the server's XML reply into field-by-name records and writes them either into BaseData
 * and Employee or into the CltSvrCompare_Employee table. In a download the jobs go first, because
 * an employee's server job number is translated through the key map that the job pass fills. Rows
 * and ServerOnlyIds read what the last BuildComparison left in the comparison table, so that has
 * to run before them. The state the methods share lives in the database, not in the object.
 */
#include "EmployeeServerSync.h"

#include "core/data/MemTable.h"
#include "core/data/Tvx_XMLTools.h"
#include "core/sys/DbConnection.h"
#include "core/tools/Exceptions.h"
#include "core/tools/Tvx_StrTools.h"
#include "data_access/CltSvrCompareFilter.h"
#include "data_access/CltSvrCompareTable.h"
#include "data_access/Tdm_DAO.h"

#include <QHash>
#include <QSqlQuery>
#include <QStringList>

namespace quellix {

namespace {

// These numbers mark whose keys an entry of the key map holds. The employee number is used both
// when a key is stored and in the subquery of BuildComparison, so the two must stay equal.
constexpr int kEmployeeTable = 63;
constexpr int kJobTable = 64;

using Record = QVariantHash;

// The records of the set at `path` under the reply's root, field by name.
QList<Record> recordsOf(const QDomDocument &reply, const QString &path)
{
    QList<Record> records;
    const QDomElement set = Tvx_XMLTools::GetNodeByPath(reply.documentElement(), path, false);
    // A reply without this set counts as a set with no rows, not as an error.
    if (set.isNull())
        return records;
    MemTable table;
    // The columns come from the reply itself, so a field the server leaves out is absent from the
    // records too.
    Tvx_XMLTools::DefineFieldsFromXml(set, table);
    Tvx_XMLTools::LoadDataSetFromXml(set, table);
    for (table.first(); !table.eof(); table.next()) {
        Record r;
        for (int f = 0; f < table.fieldCount(); ++f)
            r.insert(table.field(f).name, table.value(f));
        records << r;
    }
    return records;
}

// A field missing from the record reads as empty text, 0 or false through these three helpers,
// without an error.
QString text(const Record &r, const char *name) { return r.value(QString::fromLatin1(name)).toString(); }
int integer(const Record &r, const char *name) { return r.value(QString::fromLatin1(name)).toInt(); }
bool flag(const Record &r, const char *name) { return r.value(QString::fromLatin1(name)).toInt() != 0; }

// Both users of a reply call this before they touch the database, so a failed result changes no
// rows.
void checkReply(const QDomDocument &reply)
{
    QString cause;
    if (!Tvx_XMLTools::CheckResult(reply, cause))
        throw Exception(cause);
}

} // namespace

EmployeeServerSync::EmployeeServerSync(DbConnection &db, Tdm_DAO &dao) : m_db(db), m_dao(dao) {}

QString EmployeeServerSync::DeleteParams(const QString &employeeIds)
{
    QString params;
    Tvx_StrTools::SetParamValue(params, QStringLiteral("EmployeeIDSet"), employeeIds);
    return params;
}

// Works in two passes, jobs and then employees, matching local rows by uGUID. No transaction is
// opened here, so each statement stands by itself unless the caller has one open.
void EmployeeServerSync::DownloadEmployees(const QDomDocument &reply, bool onlyNew)
{
    checkReply(reply);
    for (const Record &job : recordsOf(reply, QStringLiteral("JobSet/RecordSet"))) {
        const QString guid = text(job, "uGUID").trimmed();
        // A blank GUID is not looked up, so such a job goes on to the insert below even with
        // `onlyNew`. When several local rows carry the same GUID, the lowest intID is taken.
        const QVariant local = guid.isEmpty() ? QVariant()
                                              : m_db.scalar(QStringLiteral("select intID from BaseData where intParentID=2 "
                                                                           "and uGUID=? order by intID limit 1"),
                                                            {guid});
        // This skips the key map as well: the server key of a job already present is not stored
        // again in this mode.
        if (local.isValid() && onlyNew)
            continue;
        // The order must match the column lists of both statements below, which append the row id
        // or the GUID to a copy as the last value. Parent 2, the group the lookup searches, stands
        // in when the reply has no intParentID field.
        const QVariantList values{text(job, "vhrCode"),  text(job, "vhrName"), text(job, "vhrShortCode"),
                                  integer(job, "intShowNO"), job.value(QStringLiteral("intParentID"), 2).toInt(),
                                  integer(job, "intType"), flag(job, "bitIsStoped") ? 1 : 0, text(job, "vhrValue"),
                                  text(job, "vhrGlobalCode")};
        if (local.isValid())
            m_db.exec(QStringLiteral("update BaseData set vhrCode=?, vhrName=?, vhrShortCode=?, intShowNO=?, intParentID=?, "
                                     "intType=?, bitIsStoped=?, vhrValue=?, vhrGlobalCode=? where intID=?"),
                      QVariantList(values) << local);
        else
            m_db.exec(QStringLiteral("insert into BaseData (vhrCode, vhrName, vhrShortCode, intShowNO, intParentID, intType, "
                                     "bitIsStoped, vhrValue, vhrGlobalCode, uGUID) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      QVariantList(values) << guid);
        // The employee pass reads this entry back through LocalKeyOfGlobal to find the local job.
        m_dao.StoreGlobalKey(kJobTable, integer(job, "intID"), guid);
    }
    for (const Record &e : recordsOf(reply, QStringLiteral("EmployeeSet/RecordSet"))) {
        const QString guid = text(e, "uGUID").trimmed();
        const QVariant local = guid.isEmpty() ? QVariant()
                                              : m_db.scalar(QStringLiteral("select intID from Employee where uGUID=? "
                                                                           "order by intID limit 1"),
                                                            {guid});
        if (local.isValid() && onlyNew)
            continue;
        // Each name serves both as the local column and as the field looked up in the reply, so a
        // column may be added here only if the server uses the same spelling.
        QStringList columns{QStringLiteral("vhrCode"),     QStringLiteral("vhrName"),    QStringLiteral("vhrSex"),
                            QStringLiteral("dtmBirthday"), QStringLiteral("vhrCardNO"),  QStringLiteral("dtmWork"),
                            QStringLiteral("intDeptID"),   QStringLiteral("vhrAddress"), QStringLiteral("vhrPostNO"),
                            QStringLiteral("vhrLinkTel"),  QStringLiteral("vhrMobile"),  QStringLiteral("vhrEMail"),
                            QStringLiteral("vhrQQ"),       QStringLiteral("vhrDiploma"), QStringLiteral("vrhNativePlace"),
                            QStringLiteral("decBasePay"),  QStringLiteral("intStatus"),  QStringLiteral("bitIsDel"),
                            QStringLiteral("vhrEmpCardCode")};
        QVariantList values;
        // The deletion flag is brought to 0 or 1; the other values are bound as they came, and a
        // field the reply lacks becomes an empty QVariant.
        for (const QString &c : columns)
            values << (c == QLatin1String("bitIsDel") ? QVariant(flag(e, "bitIsDel") ? 1 : 0) : e.value(c));
        // The job is written only when the key map knows the server's job.
        const int serverJob = integer(e, "intJobID");
        // With server job 12 mapped to local job 5, intJobID is written as 5. With no mapping the
        // result is not positive and the column is left out, so an update keeps the employee's
        // present job.
        const int localJob = serverJob > 0 ? m_dao.LocalKeyOfGlobal(kJobTable, serverJob) : 0;
        if (localJob > 0) {
            columns << QStringLiteral("intJobID");
            values << localJob;
        }
        // The column names are this function's own list.
        if (local.isValid()) {
            // Joining with "=?, " gives "vhrCode=?, vhrName=?, ..." and the pattern supplies the
            // last "=?". The row id is bound last, for the where clause.
            m_db.exec(QStringLiteral("update Employee set %1=? where intID=?").arg(columns.join(QStringLiteral("=?, "))),
                      values << local);
        } else {
            columns << QStringLiteral("uGUID");
            values << guid;
            // One "?" is made per column, so `columns` and `values` must always grow together, as
            // they do for the job and the GUID.
            m_db.exec(QStringLiteral("insert into Employee (%1) values (%2)")
                          .arg(columns.join(QStringLiteral(", ")),
                               QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
                      values);
        }
        m_dao.StoreGlobalKey(kEmployeeTable, integer(e, "intID"), guid);
    }
}

// Fills the table with the local employees first and then places the server's employees against
// them.
void EmployeeServerSync::BuildComparison(const QDomDocument &reply)
{
    checkReply(reply);
    // Keyed by the server's job number, since that is what the employee records in the same reply
    // refer to.
    QHash<int, QString> jobNames;
    for (const Record &job : recordsOf(reply, QStringLiteral("JobSet/RecordSet")))
        jobNames.insert(integer(job, "intID"), text(job, "vhrName"));
    const QList<Record> employees = recordsOf(reply, QStringLiteral("EmployeeSet/RecordSet"));

    // The old comparison is deleted inside the transaction, and the commit comes after the last
    // server row, so a failure halfway does not commit a half-built table.
    DbTransaction tx(m_db);
    m_db.exec(QStringLiteral("delete from CltSvrCompare_Employee"));
    // Local rows start with intGlobalID 0 and take intGlobalID2 from the key map, or 0 without an
    // entry. The left join keeps employees whose job is missing, and deleted employees are
    // included, marked by bitIsStop.
    m_db.exec(QStringLiteral("insert into CltSvrCompare_Employee (intLocalID, intGlobalID, intGlobalID2, vhrCode, vhrName, "
                             "vhrJobName, bitIsStop, intHasCorr, uGUID) select a.intID, 0, ifnull((select k.intGlobalKey from "
                             "Sys_GlobalKeyCorrRecords k where k.intTableID=? and k.intLocalKey=a.intID order by k.intID "
                             "limit 1), 0), a.vhrCode, a.vhrName, b.vhrName, ifnull(a.bitIsDel, 0), 0, a.uGUID from Employee a "
                             "left join BaseData b on a.intJobID=b.intID order by a.intID"),
              {kEmployeeTable});
    CltSvrCompareTable compare(m_db, "CltSvrCompare_Employee");
    for (const Record &e : employees) {
        const QString guid = text(e, "uGUID").trimmed();
        // The callback adds a row for a server employee, with intLocalID 0. A job number not in
        // the reply and a blank GUID are stored as null instead of empty text.
        compare.PlaceServerRow(guid, integer(e, "intID"), [&] {
            const int job = integer(e, "intJobID");
            m_db.exec(QStringLiteral("insert into CltSvrCompare_Employee (intLocalID, intGlobalID2, vhrCode, vhrName, "
                                     "bitIsStop, vhrJobName, uGUID) values (0, 0, ?, ?, ?, ?, ?)"),
                      {text(e, "vhrCode"), text(e, "vhrName"), flag(e, "bitIsDel") ? 1 : 0,
                       jobNames.contains(job) ? QVariant(jobNames.value(job)) : QVariant(),
                       guid.isEmpty() ? QVariant() : QVariant(guid)});
            // Must be read straight after the insert, before another insert on this connection
            // replaces it.
            return int(m_db.lastInsertId());
        });
    }
    tx.commit();
}

QString EmployeeServerSync::FilterText(Existence existence)
{
    return CltSvrCompareFilter::Condition(existence);
}

// The job name is requested as the extra column and read at index 7, so it depends on seven
// columns standing before it in the query that CltSvrCompareTable builds.
QList<EmployeeServerSync::Row> EmployeeServerSync::Rows(Existence existence) const
{
    // The condition is one of this class's own texts.
    return CltSvrCompareTable(m_db, "CltSvrCompare_Employee")
        .Rows<Row>(FilterText(existence), QStringLiteral("vhrJobName"),
                   [](const QSqlQuery &q, Row &row) { row.jobName = q.value(7).toString(); });
}

QString EmployeeServerSync::ServerOnlyIds() const
{
    return CltSvrCompareTable(m_db, "CltSvrCompare_Employee").ServerOnlyIds();
}

} // namespace quellix
