#include "SaleBillList.h"

#include "core/data/MemTable.h"
#include "core/sys/DbConnection.h"

#include <QRegularExpression>
#include <QSqlQuery>

namespace quellix {

SaleBillList::SaleBillList(DbConnection &db) : m_db(db) {}

QString SaleBillList::WhereOf(const Filter &f, QVariantList &values)
{
    // A bill merged into another is paid and listed with it: listed on its
    // own too, its money would be counted twice.
    QString where = QStringLiteral(" where intID > 0 and ifnull(intParentBillID,0)=0");
    switch (f.kind) {
    case Filter::AddCode: {
        // A search by number finds the bill whatever its date or state. Six
        // characters or more (a customer's whole number, as cashiers mostly
        // type it) are looked up by the last six among the runs kept of
        // every number, so only the bills holding them are compared.
        static const QRegularExpression wildcard(QStringLiteral("[%_]"));
        const QString last6 = f.text.right(6);
        if (last6.size() == 6 && !last6.contains(wildcard)) {
            where += QStringLiteral(" and intID in (select intBillID from Sale_Bill_AddCode6 where vhrPart in (?, ''))");
            values.append(last6.toLower());
        }
        where += QStringLiteral(" and vhrAddCode like ?");
        values.append(QStringLiteral("%") + f.text + QStringLiteral("%"));
        return where;
    }
    case Filter::RotateCard:
        where += QStringLiteral(" and (vhrRotateCardsCode=?)");
        values.append(f.text);
        return where;
    case Filter::DateState:
        break;
    }
    // An invalid date drops the date condition only.
    if (f.from.isValid() && f.to.isValid()) {
        // A half-open range on the stamp itself, so the date index serves it.
        where += QStringLiteral(" and dtmFillDate>=? and dtmFillDate<?");
        values.append(f.from.toString(QStringLiteral("yyyy-MM-dd")));
        values.append(f.to.addDays(1).toString(QStringLiteral("yyyy-MM-dd")));
    }
    if (f.byState && !f.voided) {
        if (f.state == Open)
            where += QStringLiteral(" and ifnull(intIsAccount,0)=0");
        else if (f.state == Settled)
            where += QStringLiteral(" and ifnull(intIsAccount,0)=1");
    }
    where += f.voided ? QStringLiteral(" and ifnull(intBackOut,0)=1") : QStringLiteral(" and ifnull(intBackOut,0)=0");
    return where;
}

void SaleBillList::Load(const Filter &filter, MemTable &rows)
{
    QVariantList values;
    const QString where = WhereOf(filter, values);
    QSqlQuery q = m_db.query(QStringLiteral("select intID, vhrBillCode, vhrBuyerCode, vhrBuyerName, vhrRotateCardsCode, "
                                            "vhrAddCode, vhrBuyerCardCode, intBuyerType, decSaleTotal, decDiscountTotal, "
                                            "decPreferentialMoney, decAccountReceivable, vhrRemark, vhrFillMan, dtmFillDate, "
                                            "dtmCreateTime, vhrAccountMan, dtmAccountTime from Sale_Bill")
                                 + where
                                 + QStringLiteral(" order by vhrAddCode, vhrBillCode"),
                             values);
    rows.fillFromQuery(q, true);
}

int SaleBillList::Count(const Filter &filter)
{
    QVariantList values;
    const QString where = WhereOf(filter, values);
    return m_db.scalar(QStringLiteral("select count(1) from Sale_Bill") + where, values).toInt();
}

} // namespace quellix
