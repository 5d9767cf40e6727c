// Card_GetTimeItemAccountInfoSet: the card's time-item accounts with their
// totals and the parts usable today.
#include "CardLedger.h"
#include "CommonVerbRegistry.h"
#include "MemberServiceData.h"

#include <QSqlQuery>

namespace quellix {
namespace {
namespace file_Card_GetTimeItemAccountInfoSet {

using L = CardLedger;

// Lists the card's accounts of AccountCate 3 in ID order, whether or not they can be used today;
// usability changes only the two Valid columns.
QString getTimeItemAccountInfoSet(const SoapCall &call, const QString &args)
{
    return L::read(call, [&](const QSqlDatabase &db) {
        const L::Card c = L::card(db, L::paramInt(args, "CardID"), false);
        // This is SQL condition text, not a result: it is spliced into the statement below and
        // judged there for each account row.
        const QString avail = L::usableToday(QString());
        // The one arg() call fills both %1 places, so times and money go by the same condition. An
        // account with 10 times left that fails it shows 10 as decTimeSurplus and 0.0 as
        // decValidTimeSurplus.
        QSqlQuery q = MemberServiceData::exec(
            db, QStringLiteral("SELECT ID AS intAccountID, ItemID AS intItemID, '' AS vhrItemName, TimeSurplus AS decTimeSurplus,"
                               " iif(%1, TimeSurplus, 0.0) AS decValidTimeSurplus, PackageID AS intPackageID,"
                               " MoneySurplus AS decMoneySurplus, iif(%1, MoneySurplus, 0.0) AS decValidMoneySurplus"
                               " FROM SvrCardAccounts WHERE CardID=? AND AccountCate=3 ORDER BY ID")
                    .arg(avail),
            {c.id});
        QDomDocument doc = L::okDocument();
        QDomElement set = doc.createElement(QStringLiteral("AccountInfoSet"));
        doc.documentElement().appendChild(set);
        MemberServiceData::appendRecordSet(set, q);
        return L::text(doc);
    });
}

const CommonVerbRegistry::Registration registration("Card_GetTimeItemAccountInfoSet", getTimeItemAccountInfoSet, CommonVerbRegistry::Reads{});

} // namespace file_Card_GetTimeItemAccountInfoSet
} // namespace
} // namespace quellix
