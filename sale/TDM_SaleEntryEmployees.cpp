// The line employees of the old-style cashier, edited in memory and written
// together.
#include "TDM_Sale.h"

#include "core/sys/DbConnection.h"
#include "core/tools/Exceptions.h"

#include <QSqlQuery>

namespace quellix {

// Sets up the employee table on the first call, then loads the stored rows of one bill line. Each
// call starts over: rows edited but not yet written by PostEntryEmployees are replaced, and the
// pending deletes of the former line are dropped with them.
void TDM_Sale::OpenEntryEmployees(int lineId)
{
    // Fields and handlers are needed once per object. The handlers read m_saleEmpLine when they
    // run, not when they are made, so they stay right as other lines are opened.
    if (m_saleEmp.fieldCount() == 0) {
        m_saleEmp.setFields({{QStringLiteral("intID"), FieldType::Integer, 0, QString(), false, false},
                             {QStringLiteral("intSaleBillID"), FieldType::Integer, 0, QString(), false, false},
                             {QStringLiteral("intSaleEntryID"), FieldType::Integer, 0, QString(), false, false},
                             {QStringLiteral("bitIsAssigner"), FieldType::Boolean, 0, QStringLiteral("指定客")},
                             {QStringLiteral("intEmployeeID"), FieldType::Integer, 0, QStringLiteral("员工")},
                             {QStringLiteral("vhrEmployeeCode"), FieldType::String, 50, QString(), false, false},
                             {QStringLiteral("vhrEmployeeName"), FieldType::String, 50, QStringLiteral("员工姓名"), false,
                              false, true},
                             {QStringLiteral("decGainValue"), FieldType::Float, 0, QStringLiteral("提成比例"), false,
                              false, true},
                             {QStringLiteral("decGainMoney"), FieldType::Float, 0, QStringLiteral("提成金额"), false,
                              false, true}});
        m_saleEmp.onNewRecord = [](MemTable &t) { t.setValue(QStringLiteral("bitIsAssigner"), false); };
        // A delete touches memory only. The key of a stored row is queued for PostEntryEmployees;
        // a row with a null intID was never written, so there is nothing to delete for it.
        m_saleEmp.beforeDelete = [this](MemTable &t) {
            if (!t.isNull(QStringLiteral("intID")))
                m_saleEmpDeleted.append(t.asInteger(QStringLiteral("intID")));
        };
        // A chosen employee brings his code and name, and the row its line.
        m_saleEmp.beforePost = [this](MemTable &t) {
            // A row without an employee may be posted as it is; PostEntryEmployees sorts such rows
            // out later.
            const int employeeId = t.asInteger(QStringLiteral("intEmployeeID"));
            if (employeeId <= 0)
                return;
            QSqlQuery q = m_db.query(QStringLiteral("select vhrCode, vhrName from Employee where intID=?"), {employeeId});
            // An id with no Employee record leaves the line, bill, code and name fields as they
            // were.
            if (!q.next())
                return;
            t.setValue(QStringLiteral("intSaleEntryID"), m_saleEmpLine);
            // The bill is looked up from the line, so the caller only has to give the line id.
            t.setValue(QStringLiteral("intSaleBillID"),
                       m_db.scalar(QStringLiteral("select intBillID from Sale_BillEntry where intID=?"), {m_saleEmpLine}));
            t.setValue(QStringLiteral("vhrEmployeeCode"), q.value(0));
            t.setValue(QStringLiteral("vhrEmployeeName"), q.value(1));
        };
    }
    m_saleEmp.close();
    m_saleEmp.open();
    // Must be emptied on a change of line, or the next write would delete rows queued while
    // another line was open.
    m_saleEmpDeleted.clear();
    m_saleEmpLine = lineId;
    QSqlQuery q = m_db.query(QStringLiteral("select intID, intSaleBillID, intSaleEntryID, bitIsAssigner, intEmployeeID, "
                                            "vhrEmployeeCode, vhrEmployeeName, decGainValue, decGainMoney "
                                            "from Sale_EntryEmployee where intSaleEntryID=? order by intID"),
                             {lineId});
    m_saleEmp.fillFromQuery(q, false);
    m_saleEmp.first();
}

// Writes the whole table in one transaction: queued deletes first, then each row as a delete,
// update or insert, and last the joined names on the bill line. Does nothing while the table is
// not active.
void TDM_Sale::PostEntryEmployees(int kind)
{
    Q_UNUSED(kind)
    if (!m_saleEmp.isActive())
        return;
    m_saleEmp.checkBrowseMode();
    QStringList names;
    QList<QPair<qint64, int>> newIds;   // the rows take their keys once all is written
    DbTransaction t(m_db);
    for (int id : m_saleEmpDeleted)
        m_db.exec(QStringLiteral("delete from Sale_EntryEmployee where intID=?"), {id});
    for (int row = 0; row < m_saleEmp.rowCount(); ++row) {
        m_saleEmp.moveTo(row);
        const int employeeId = m_saleEmp.asInteger(QStringLiteral("intEmployeeID"));
        // A keyed row whose employee was taken away is deleted from the database; one without a
        // key is just skipped. Neither adds a name to the joined text.
        if (employeeId <= 0) {
            if (!m_saleEmp.isNull(QStringLiteral("intID")))
                m_db.exec(QStringLiteral("delete from Sale_EntryEmployee where intID=?"), {m_saleEmp.value(QStringLiteral("intID"))});
            continue;
        }
        // The order serves both statements below: the six values fill the insert, and the update
        // adds intID as the seventh for its where clause. The line id comes from m_saleEmpLine,
        // not from the row.
        const QVariantList values{m_saleEmp.value(QStringLiteral("intSaleBillID")), m_saleEmpLine, employeeId,
                                  m_saleEmp.value(QStringLiteral("vhrEmployeeCode")),
                                  m_saleEmp.value(QStringLiteral("vhrEmployeeName")),
                                  m_saleEmp.asBoolean(QStringLiteral("bitIsAssigner")) ? 1 : 0};
        if (m_saleEmp.isNull(QStringLiteral("intID"))) {
            // The gain type, rate and money start at 0 here. The update branch leaves these three
            // columns alone, so gains already stored survive an edit of the row.
            m_db.exec(QStringLiteral("insert into Sale_EntryEmployee (intSaleBillID, intSaleEntryID, intEmployeeID, "
                                     "vhrEmployeeCode, vhrEmployeeName, bitIsAssigner, intGainType, decGainValue, "
                                     "decGainMoney) values (?,?,?,?,?,?,0,0,0)"),
                      values);
            // The key has to be read right after its own insert, before the next one replaces it.
            // The bookmark finds the row again after the commit.
            newIds.append({m_saleEmp.bookmark(), int(m_db.lastInsertId())});
        } else {
            QVariantList params = values;
            params.append(m_saleEmp.value(QStringLiteral("intID")));
            m_db.exec(QStringLiteral("update Sale_EntryEmployee set intSaleBillID=?, intSaleEntryID=?, intEmployeeID=?, "
                                     "vhrEmployeeCode=?, vhrEmployeeName=?, bitIsAssigner=? where intID=?"),
                      params);
        }
        const QString name = m_saleEmp.asString(QStringLiteral("vhrEmployeeName")).trimmed();
        if (!name.isEmpty())
            names.append(name);
    }
    // Names go in row order with no spaces added, so rows A and B give "A;B".
    if (!names.isEmpty())
        m_db.exec(QStringLiteral("update Sale_BillEntry set vhrEmployeeName=? where intID=?"),
                  {names.join(QLatin1Char(';')), m_saleEmpLine});
    t.commit();
    // Reached only after the commit, so an exception before it leaves the queue whole for another
    // attempt.
    m_saleEmpDeleted.clear();
    for (const auto &[bookmark, id] : newIds) {
        // With its key in place, a new row is updated by the next write instead of being inserted
        // a second time.
        if (m_saleEmp.gotoBookmark(bookmark)) {
            m_saleEmp.edit();
            m_saleEmp.setValue(QStringLiteral("intID"), id);
            m_saleEmp.post();
        }
    }
    // Rows left without employee are not kept.
    for (int row = m_saleEmp.rowCount() - 1; row >= 0; --row) {
        // Going from the last row to the first keeps the indexes still to be visited valid after a
        // removal.
        m_saleEmp.moveTo(row);
        if (m_saleEmp.asInteger(QStringLiteral("intEmployeeID")) <= 0)
            m_saleEmp.remove();
    }
}

} // namespace quellix
