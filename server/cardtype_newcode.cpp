// cardtype_newcode: the next free numeric code of the shop's card types, as
// wide as the widest one so far (two digits at least).
#include "CardTypeData.h"
#include "CommonVerbRegistry.h"
#include "MemberServiceData.h"

#include <QSqlQuery>

namespace quellix {
namespace {
namespace file_cardtype_newcode {

QString newCode(const SoapCall &call, const QString &)
{
    return CardTypeData::read(call, [&](const QSqlDatabase &db) {
        QSqlQuery q = MemberServiceData::exec(db, QStringLiteral("SELECT ifnull(MAX(CAST(Code AS INTEGER)), 0) + 1,"
                                                                 " ifnull(MAX(length(Code)), 2) FROM SvrCardTypes"
                                                                 " WHERE ShopID=? AND Code<>'' AND Code NOT GLOB '*[^0-9]*'"),
                                              {CardTypeData::shopOf(call)});
        q.next();
        QDomDocument doc = CardLedger::okDocument();
        doc.documentElement().setAttribute(
            QStringLiteral("NewCode"),
            QString::number(q.value(0).toLongLong()).rightJustified(qMax(2, q.value(1).toInt()), QLatin1Char('0')));
        return CardLedger::text(doc);
    });
}

const CommonVerbRegistry::Registration registration("cardtype_newcode", newCode, CommonVerbRegistry::Reads{});

} // namespace file_cardtype_newcode
} // namespace
} // namespace quellix
