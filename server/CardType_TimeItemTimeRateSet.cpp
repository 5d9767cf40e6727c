// CardType_TimeItemTimeRateSet: the count ratio of each time item of a card
// type, which the open-card deposit prices uses at.
#include "CardTypeData.h"
#include "CommonVerbRegistry.h"
#include "MemberServiceData.h"

#include <QSqlQuery>

namespace quellix {
namespace {
namespace file_CardType_TimeItemTimeRateSet {

QString timeItemTimeRateSet(const SoapCall &call, const QString &args)
{
    return CardTypeData::run(call, [&](const QSqlDatabase &db) {
        const qint64 id = CardLedger::paramInt(args, "CardTypeID");
        CardTypeData::typeShop(db, id);
        QSqlQuery q = MemberServiceData::exec(db, QStringLiteral("SELECT ItemID AS intItemID, Time AS decTime, Money AS decMoney"
                                                                 " FROM SvrCardTypeTimeItems WHERE CardTypeID=? ORDER BY ID"),
                                              {id});
        QDomDocument doc = CardLedger::okDocument();
        QDomElement set = doc.createElement(QStringLiteral("TimeRateSet"));
        doc.documentElement().appendChild(set);
        MemberServiceData::appendRecordSet(set, q);
        return CardLedger::text(doc);
    });
}

const CommonVerbRegistry::Registration registration("CardType_TimeItemTimeRateSet", timeItemTimeRateSet);

} // namespace file_CardType_TimeItemTimeRateSet
} // namespace
} // namespace quellix
