/*
 * Keeps a card type's discounts per item category in Member_CardTypeDiscountSet. LoadCategories
 * lists the categories with their stored rows, DiscountFromText turns typed text into a value, and
 * StoreDiscount writes that value using the row id from the list. GetCardTypeItemDiscount reads
 * the same table for the cashier and answers a failed query with false instead of raising.
 */
#include "UMemberCardTypeDiscountSet.h"

#include "core/data/MemTable.h"
#include "core/sys/DbConnection.h"
#include "core/tools/Exceptions.h"
#include "core/tools/Money.h"

#include <QSqlQuery>

namespace quellix {

void UMemberCardTypeDiscountSet::LoadCategories(int cardTypeId, int parentId, MemTable &rows)
{
    // The card type is tested in the join and not in the where clause, so a category without a
    // discount still appears, with null in the last four columns.
    QSqlQuery q = m_db.query(
        QStringLiteral("select a.intID as nItemTypeID, a.vhrName, b.intID, b.intCardTypeID, b.intItemTypeID, "
                       "b.decDiscount from BaseData a left join Member_CardTypeDiscountSet b on "
                       "b.intItemTypeID=a.intID and b.intCardTypeID=? where a.intParentID=? and "
                       "ifnull(a.bitIsStoped, 0)=0 order by a.intShowNO, a.vhrCode"),
        {cardTypeId, parentId});
    // Fields are defined only on a table that has none. A table that brings its own needs these
    // six in this order, as the rows below are appended by position.
    if (rows.fieldCount() == 0) {
        rows.addField(QStringLiteral("nItemTypeID"), FieldType::Integer);
        rows.addField(QStringLiteral("vhrName"), FieldType::String, 50);
        rows.addField(QStringLiteral("intID"), FieldType::Integer);
        rows.addField(QStringLiteral("intCardTypeID"), FieldType::Integer);
        rows.addField(QStringLiteral("intItemTypeID"), FieldType::Integer);
        rows.addField(QStringLiteral("decDiscount"), FieldType::Float);
    }
    rows.close();
    rows.open();
    rows.disableControls();
    while (q.next())
        rows.appendRecord({q.value(0), q.value(1), q.value(2), q.value(3), q.value(4), q.value(5)});
    rows.enableControls();
    rows.first();
}

std::optional<QVariant> UMemberCardTypeDiscountSet::DiscountFromText(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QVariant();
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    // 0.8 stays 0.8, while 0, 0.005 and 80 all become 1.
    if (value < 0.01 || value > 1)
        return QVariant(1.0);
    return QVariant(value);
}

int UMemberCardTypeDiscountSet::StoreDiscount(int rowId, int cardTypeId, int itemTypeId, const QVariant &discount)
{
    // Clearing a category that has no stored row touches nothing.
    if (!discount.isValid() || discount.isNull()) {
        if (rowId > 0)
            m_db.exec(QStringLiteral("delete from Member_CardTypeDiscountSet where intID=?"), {rowId});
        return 0;
    }
    // An update that changes no row, as when the row has since been deleted, falls through to the
    // insert. The id returned is then a new one, and the caller must keep it, or the next save
    // would insert again.
    if (rowId > 0
        && m_db.exec(QStringLiteral("update Member_CardTypeDiscountSet set intCardTypeID=?, intItemTypeID=?, "
                                    "decDiscount=? where intID=?"),
                     {cardTypeId, itemTypeId, discount, rowId})
               > 0)
        return rowId;
    m_db.exec(QStringLiteral("insert into Member_CardTypeDiscountSet (intCardTypeID, intItemTypeID, decDiscount) "
                             "values (?, ?, ?)"),
              {cardTypeId, itemTypeId, discount});
    return int(m_db.lastInsertId());
}

bool UMemberCardTypeDiscountSet::GetCardTypeItemDiscount(int cardTypeId, int cardId, double &discount, int itemId,
                                                         int itemCateId)
{
    // Set first, so each return of false leaves 0 in the caller's variable.
    discount = 0;
    try {
        // Each case takes its id twice, once for the test and once as the value, with the fallback
        // id between. Card type 0 with card 12 looks up the type of card 12; card type 5 is used
        // directly and the card is ignored.
        QSqlQuery q = m_db.query(
            QStringLiteral("select decDiscount from Member_CardTypeDiscountSet where intCardTypeID=(case when ?=0 "
                           "then (select intCardTypeID from Member_CardInfo where intID=? limit 1) else ? end) and "
                           "intItemTypeID=(case when ?=0 then (select intProItemType from ProductItem where intID=? "
                           "limit 1) else ? end) order by decDiscount"),
            {cardTypeId, cardId, cardTypeId, itemCateId, itemId, itemCateId});
        if (!q.next())
            return false;
        // The ascending order puts the lowest discount in the first row, the only one read. A
        // stored null gives 0 and still returns true.
        discount = q.value(0).isNull() ? 0 : Money::roundTo(q.value(0).toDouble(), 2);
        return true;
    } catch (const Exception &) {
        // The cashier then keeps the card's other discount.
        return false;
    }
}

} // namespace quellix
