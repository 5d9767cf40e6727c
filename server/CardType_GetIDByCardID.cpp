// CardType_GetIDByCardID: the card type of a card.
#include "CardLedger.h"
#include "CommonVerbRegistry.h"
#include "ShopSession.h"

namespace quellix {
namespace {
namespace file_CardType_GetIDByCardID {

using L = CardLedger;

// The card is loaded by its ID through the ledger, and its type goes back as a named value of the
// result document. No card type table is read, so the ledger's plain read will do.
QString getIdByCardId(const SoapCall &call, const QString &args)
{
    return L::read(call, [&](const QSqlDatabase &db) {
        const L::Card c = L::card(db, L::paramInt(args, "CardID"), false);
        return ShopSession::resultDocument(true, QString(), {{QStringLiteral("CardTypeID"), QString::number(c.cardTypeId)}});
    });
}

const CommonVerbRegistry::Registration registration("CardType_GetIDByCardID", getIdByCardId, CommonVerbRegistry::Reads{});

} // namespace file_CardType_GetIDByCardID
} // namespace
} // namespace quellix
