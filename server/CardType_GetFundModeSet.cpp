// CardType_GetFundModeSet: the deposit modes of a card type.
#include "CardLedger.h"
#include "CommonVerbRegistry.h"
#include "MemberServiceData.h"

#include <QSqlQuery>

namespace quellix {
namespace {

using L = CardLedger;

QString getFundModeSet(const SoapCall &call, const QString &args)
{
    return L::run(call, [&](const QSqlDatabase &db) {
        QSqlQuery q = MemberServiceData::exec(db, QStringLiteral("SELECT ID AS intID, Code AS vhrCode, Name AS vhrName"
                                                                 " FROM SvrFundModes WHERE CardTypeID=? ORDER BY Code"),
                                              {L::paramInt(args, "CardTypeID")});
        QDomDocument doc = L::okDocument();
        QDomElement set = doc.createElement(QStringLiteral("FundModeSet"));
        doc.documentElement().appendChild(set);
        MemberServiceData::appendRecordSet(set, q);
        return L::text(doc);
    });
}

const CommonVerbRegistry::Registration registration("CardType_GetFundModeSet", getFundModeSet);

} // namespace
} // namespace quellix
