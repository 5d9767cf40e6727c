// shop_cardspecialtiesoperatehistory: the shop's card changes, losses,
// returns and activations, oldest first.
#include "CardLedger.h"
#include "CardSpecialOperations.h"
#include "CardTypeData.h"
#include "CommonVerbRegistry.h"
#include "MemberServiceData.h"

#include <QSqlQuery>

namespace quellix {
namespace {
namespace file_shop_cardspecialtiesoperatehistory {

using L = CardLedger;

QString specialOperationHistory(const SoapCall &call, const QString &)
{
    return L::read(call, [&](const QSqlDatabase &db) {
        // Its table is made with the member services' (MemberServiceData::open).
        // A session that never named its shop is the stand-in's one shop.
        const qint64 shop = CardTypeData::shopOf(call);
        QSqlQuery q = MemberServiceData::exec(
            db, QStringLiteral("SELECT OPDateTime AS dtmOPDateTime, Reason AS vhrReason, CardNo AS vhrCardNo,"
                               " MemberName AS vhrMemberName, OldCardNo AS vhrOldCardNo, NewCardNo AS vhrNewCardNo,"
                               " DataType AS intDataType FROM SvrCardSpecialOps WHERE ShopID IN (SELECT ShopID FROM temp.CallerShops) AND (?=0 OR ShopID=?) ORDER BY ID"),
            {shop, shop});
        QDomDocument doc = L::okDocument();
        MemberServiceData::appendRecordSet(doc.documentElement(), q);
        return L::text(doc);
    });
}

const CommonVerbRegistry::Registration registration("shop_cardspecialtiesoperatehistory", specialOperationHistory, CommonVerbRegistry::Reads{});

} // namespace file_shop_cardspecialtiesoperatehistory
} // namespace
} // namespace quellix
