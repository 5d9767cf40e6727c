// Card_CanBackCard: 1 when the card is in use and can be taken back.
#include "CardLedger.h"
#include "CommonVerbRegistry.h"
#include "ShopSession.h"

namespace quellix {
namespace {
namespace file_Card_CanBackCard {

using L = CardLedger;

QString canBackCard(const SoapCall &call, const QString &args)
{
    return L::read(call, [&](const QSqlDatabase &db) {
        const L::Card c = L::card(db, L::paramInt(args, "CardID"), false);
        return ShopSession::resultDocument(true, QString(),
                                           {{QStringLiteral("CanBackCard"), c.state == 0 ? QStringLiteral("1") : QStringLiteral("0")}});
    });
}

const CommonVerbRegistry::Registration registration("Card_CanBackCard", canBackCard, CommonVerbRegistry::Reads{});

} // namespace file_Card_CanBackCard
} // namespace
} // namespace quellix
