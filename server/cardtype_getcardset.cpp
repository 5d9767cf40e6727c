// cardtype_getcardset: the cards of a money type that can become package
// cards: those in use (not lost, not returned).
#include "CardTypeData.h"
#include "CommonVerbRegistry.h"
#include "MemberServiceData.h"

#include <QSqlQuery>

namespace quellix {
namespace {
namespace file_cardtype_getcardset {

QString getCardSet(const SoapCall &call, const QString &args)
{
    return CardTypeData::read(call, [&](const QSqlDatabase &db) {
        const qint64 id = CardLedger::paramInt(args, "CardTypeID");
        CardTypeData::typeShop(db, id);
        QSqlQuery q = MemberServiceData::exec(db, QStringLiteral("SELECT ID AS intCardID, CardNO AS vhrCardNo FROM SvrCards"
                                                                 " WHERE CardTypeID=? AND State=0 ORDER BY ID"),
                                              {id});
        QDomDocument doc = CardLedger::okDocument();
        MemberServiceData::appendRecordSet(doc.documentElement(), q);
        return CardLedger::text(doc);
    });
}

const CommonVerbRegistry::Registration registration("cardtype_getcardset", getCardSet, CommonVerbRegistry::Reads{});

} // namespace file_cardtype_getcardset
} // namespace
} // namespace quellix
