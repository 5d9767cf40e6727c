// cardtype_getinfoset: each card type of the shop with its valid cards and
// what remains on them (money, times, the paid part of the money).
#include "CardTypeData.h"
#include "CommonVerbRegistry.h"
#include "MemberServiceData.h"

#include <QSqlQuery>

namespace quellix {
namespace {
namespace file_CardType_GetInfoSet {

// The verb's own arguments are not used: the shop comes from the call through shopOf.
QString getInfoSet(const SoapCall &call, const QString &)
{
    return CardTypeData::read(call, [&](const QSqlDatabase &db) {
        const qint64 shopId = CardTypeData::shopOf(call);
        // State=0 stands in the join and not in WHERE, so a type without valid cards is still
        // listed; in WHERE its row would be dropped. For such a type count(c.ID) skips the NULL
        // card and gives 0, where count(*) would give 1, and ifnull turns the empty sums into 0.0.
        // Only the type's shop is matched: cards of the type count whichever shop they belong to.
        QSqlQuery q = MemberServiceData::exec(
            db,
            QStringLiteral("SELECT t.ID AS intCardTypeID, t.Code AS vhrCode, t.Name AS vhrName, t.SaleType AS intSaleType,"
                           " count(c.ID) AS intCardCount, ifnull(sum(c.AccountSurplus), 0.0) AS decSurplus,"
                           " ifnull(sum(c.TimeSurplus), 0.0) AS decTimeSurplus,"
                           " ifnull(sum(c.FundSurplus), 0.0) AS decFUNDMoney"
                           " FROM SvrCardTypes t LEFT JOIN SvrCards c ON c.CardTypeID=t.ID AND c.State=0"
                           " WHERE t.ShopID=? GROUP BY t.ID ORDER BY t.Code"),
            {shopId});
        QDomDocument doc = CardLedger::okDocument();
        doc.documentElement().setAttribute(QStringLiteral("bIsHeadShop"), QStringLiteral("0"));
        QDomElement rows = doc.createElement(QStringLiteral("Rows"));
        doc.documentElement().appendChild(rows);
        MemberServiceData::appendRecordSet(rows, q);
        return CardLedger::text(doc);
    });
}

const CommonVerbRegistry::Registration registration("cardtype_getinfoset", getInfoSet, CommonVerbRegistry::Reads{});

} // namespace file_CardType_GetInfoSet
} // namespace
} // namespace quellix
