// CardType_GetFundModeSet: the further deposit modes of a card type (the
// type's own opening deposit is not one of them).
#include "CardLedger.h"
#include "CardTypeData.h"
#include "CommonVerbRegistry.h"
#include "MemberServiceData.h"

#include <QSqlQuery>

namespace quellix {
namespace {
namespace file_CardType_GetFundModeSet {

using L = CardLedger;

QString getFundModeSet(const SoapCall &call, const QString &args)
{
    // The ledger's own read is enough here, as the query touches SvrFundModes alone and none of
    // the tables CardTypeData adds.
    return L::read(call, [&](const QSqlDatabase &db) {
        // ifnull keeps modes whose IsDefault is NULL: a bare comparison with NULL is never true
        // and would drop them. Codes sort as text, which the two-digit padding of
        // CardType_NewFundMode suits: "09" comes before "10". A type without further modes answers
        // an empty set.
        QSqlQuery q = MemberServiceData::exec(db, QStringLiteral("SELECT ID AS intID, Code AS vhrCode, Name AS vhrName"
                                                                 " FROM SvrFundModes WHERE CardTypeID=? AND ifnull(IsDefault, 0)<>?"
                                                                 " ORDER BY Code"),
                                              {L::paramInt(args, "CardTypeID"), CardTypeData::kOpeningMode});
        QDomDocument doc = L::okDocument();
        QDomElement set = doc.createElement(QStringLiteral("FundModeSet"));
        doc.documentElement().appendChild(set);
        MemberServiceData::appendRecordSet(set, q);
        return L::text(doc);
    });
}

const CommonVerbRegistry::Registration registration("CardType_GetFundModeSet", getFundModeSet, CommonVerbRegistry::Reads{});

} // namespace file_CardType_GetFundModeSet
} // namespace
} // namespace quellix
