// CardType_GetTimeItemSet: the time items of a card type with their count
// ratio. The stand-in keeps no item catalogue: codes and names come back
// empty and the shop fills them from its own items.
#include "CardTypeData.h"
#include "CommonVerbRegistry.h"
#include "MemberServiceData.h"

#include <QSqlQuery>

namespace quellix {
namespace {
namespace file_CardType_GetTimeItemSet {

QString getTimeItemSet(const SoapCall &call, const QString &args)
{
    return CardTypeData::read(call, [&](const QSqlDatabase &db) {
        const qint64 id = CardLedger::paramInt(args, "CardTypeID");
        CardTypeData::typeShop(db, id);
        QSqlQuery q = MemberServiceData::exec(db, QStringLiteral("SELECT ItemID AS intItemID, '' AS vhrItemCode, '' AS vhrItemName,"
                                                                 " Time AS decTime, Money AS decMoney FROM SvrCardTypeTimeItems"
                                                                 " WHERE CardTypeID=? ORDER BY ID"),
                                              {id});
        QDomDocument doc = CardLedger::okDocument();
        QDomElement set = doc.createElement(QStringLiteral("TimeItemSet"));
        doc.documentElement().appendChild(set);
        MemberServiceData::appendRecordSet(set, q);
        return CardLedger::text(doc);
    });
}

const CommonVerbRegistry::Registration registration("CardType_GetTimeItemSet", getTimeItemSet, CommonVerbRegistry::Reads{});

} // namespace file_CardType_GetTimeItemSet
} // namespace
} // namespace quellix
