/*
 * Reads and writes the rows of Material_Company over one shared connection. A record travels as a
 * Company: Get fills it, Check tests it and Save writes it back, while Load fills a table of rows
 * for a list. Save does not call Check, so the caller runs Check first and saves only when the
 * answer is empty. New codes come from the operator passed in, which like the connection is held
 * by reference and must outlive the store.
 */
#include "MaterialCompanyStore.h"

#include "core/data/MemTable.h"
#include "core/sys/DbConnection.h"

#include <QSqlQuery>

namespace quellix {

MaterialCompanyStore::MaterialCompanyStore(DbConnection &db, IStockOperator &op)
    : m_db(db), m_op(op)
{
}

void MaterialCompanyStore::Load(MemTable &rows, bool disabled, const QString &condition, const QVariantList &params)
{
    // The status value goes first because its "?" stands before those of the condition. The
    // condition is pasted between the where clause and the order by, so it must start with " and"
    // and keep its values in the order of its marks.
    QSqlQuery q = m_db.query(QStringLiteral("select * from Material_Company where intStatus=?") + condition +
                                 QStringLiteral(" order by intShowNO, vhrCode"),
                             QVariantList{disabled ? 1 : 0} + params);
    rows.close();
    rows.clearFields();
    rows.fillFromQuery(q, true);
}

// Appends to params without clearing it, in the order the marks appear. Code "12" with an empty
// name gives " And vhrCode Like ?" and the value "%12%"; two empty texts give no condition and
// leave params alone.
QString MaterialCompanyStore::QuickFindCondition(const QString &code, const QString &name, QVariantList &params)
{
    QString condition;
    if (!code.isEmpty()) {
        condition += QStringLiteral(" And vhrCode Like ?");
        params << QLatin1Char('%') + code + QLatin1Char('%');
    }
    if (!name.isEmpty()) {
        condition += QStringLiteral(" And vhrName Like ?");
        params << QLatin1Char('%') + name + QLatin1Char('%');
    }
    return condition;
}

bool MaterialCompanyStore::Get(int id, Company &c)
{
    // The columns are read by position below, so this list and the indexes 0 to 13 must change
    // together.
    QSqlQuery q = m_db.query(QStringLiteral("select intID, vhrCode, vhrName, vhrAddress, vhrLinkMan, vhrLinkTel, vhrPrincipal,"
                                            " vhrPrincipalTel, vhrBankNO, vhrPostCode, vhrFax, txtRemark, intShowNO, intStatus"
                                            " from Material_Company where intID=?"),
                             {id});
    // An unknown id leaves the caller's record as it was.
    if (!q.next())
        return false;
    c.id = q.value(0).toInt();
    c.code = q.value(1).toString();
    c.name = q.value(2).toString();
    c.address = q.value(3).toString();
    c.linkMan = q.value(4).toString();
    c.linkTel = q.value(5).toString();
    c.principal = q.value(6).toString();
    c.principalTel = q.value(7).toString();
    c.bankNo = q.value(8).toString();
    c.postCode = q.value(9).toString();
    c.fax = q.value(10).toString();
    c.remark = q.value(11).toString();
    c.showNo = q.value(12).toInt();
    c.status = q.value(13).toInt();
    return true;
}

QString MaterialCompanyStore::NewCode()
{
    const QString code = m_op.MakeNewCode(QStringLiteral("Select Max(iif(vhrCode is null, 0, vhrCode)) as maxcode From Material_Company"
                                                      " Where vhrCode Between '0%' and '9%'"),
                                       QStringLiteral("进货商编码"));
    // The operator answers the text "-1" when it has no code to give; callers get an empty string
    // instead.
    return code == QLatin1String("-1") ? QString() : code;
}

QString MaterialCompanyStore::Check(const Company &c, int &field)
{
    const QString code = c.code.trimmed();
    const QString name = c.name.trimmed();
    // The field is set ahead of each test so that a refusal points at the right input. After a
    // pass it stays at 1 and means nothing.
    field = 0;
    if (code.isEmpty())
        return QStringLiteral("编码不能为空！");
    field = 1;
    if (name.isEmpty())
        return QStringLiteral("名称不能为空！");
    field = 0;
    // Disabled suppliers count too, as the status is not asked. The record's own id is left out,
    // so an unchanged code can be saved again.
    if (m_db.scalar(QStringLiteral("select count(*) from Material_Company where trim(vhrCode)=? and intID<>?"), {code, c.id}).toInt() > 0)
        return QStringLiteral("编码已被使用，请重新输入未使用的编码！");
    field = 1;
    QSqlQuery q = m_db.query(QStringLiteral("select intStatus from Material_Company where trim(vhrName)=? and intID<>? limit 1"),
                             {name, c.id});
    if (q.next()) {
        // Only a new supplier is told that the name belongs to a disabled one.
        if (c.id <= 0 && q.value(0).toInt() == 1)
            return name + QStringLiteral(" 已经存在！") + QStringLiteral("但是已被禁用！");
        return name + QStringLiteral(" 已经存在！");
    }
    return QString();
}

int MaterialCompanyStore::Save(Company &c)
{
    // Both statements below take these values in this order; the update adds the id as the last
    // one.
    const QVariantList values{c.code.trimmed(), c.name.trimmed(), c.address, c.linkMan, c.linkTel, c.principal, c.principalTel,
                              c.bankNo, c.postCode, c.fax, c.remark, c.showNo, c.status};
    if (c.id > 0) {
        m_db.exec(QStringLiteral("update Material_Company set vhrCode=?, vhrName=?, vhrAddress=?, vhrLinkMan=?, vhrLinkTel=?,"
                                 " vhrPrincipal=?, vhrPrincipalTel=?, vhrBankNO=?, vhrPostCode=?, vhrFax=?, txtRemark=?, intShowNO=?,"
                                 " intStatus=? where intID=?"),
                  values + QVariantList{c.id});
    } else {
        m_db.exec(QStringLiteral("insert into Material_Company (vhrCode, vhrName, vhrAddress, vhrLinkMan, vhrLinkTel, vhrPrincipal,"
                                 " vhrPrincipalTel, vhrBankNO, vhrPostCode, vhrFax, txtRemark, intShowNO, intStatus)"
                                 " values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  values);
        // The id goes back into the caller's record, so saving the same record again updates the
        // row instead of inserting a second one.
        c.id = int(m_db.lastInsertId());
    }
    return c.id;
}

bool MaterialCompanyStore::Delete(int id)
{
    return m_db.exec(QStringLiteral("delete from Material_Company where intID=?"), {id}) == 1;
}

void MaterialCompanyStore::SetStatus(int id, int status)
{
    m_db.exec(QStringLiteral("update Material_Company set intStatus=? where intID=?"), {status, id});
}

} // namespace quellix
