/*
 * Finds the card's type through SvrCards and appends that type's time item rates to the parent, in
 * the order they were stored; an unknown card or a type without time items gives no rows.
 */
#include "CardTimeRates.h"

#include "MemberServiceData.h"

#include <QSqlQuery>

namespace quellix {

void CardTimeRates::appendRateSet(const QSqlDatabase &db, QDomElement parent, qint64 cardId)
{
    QSqlQuery q = MemberServiceData::exec(db, QStringLiteral("SELECT t.ItemID AS intItemID, t.Time AS decTime, t.Money AS decMoney"
                                                             " FROM SvrCardTypeTimeItems t JOIN SvrCards c ON"
                                                             " c.CardTypeID=t.CardTypeID WHERE c.ID=? ORDER BY t.ID"),
                                          {cardId});
    MemberServiceData::appendRecordSet(parent, q);
}

} // namespace quellix
