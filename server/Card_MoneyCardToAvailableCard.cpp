// Card_MoneyCardToAvailableCard: a money card becomes a package card of the
// new type; its money account and points stay as they are.
#include "CardLedger.h"
#include "CommonVerbRegistry.h"
#include "MemberServiceData.h"

#include <QSqlQuery>

namespace quellix {
namespace {
namespace file_Card_MoneyCardToAvailableCard {

using L = CardLedger;
using D = MemberServiceData;

// Makes every check before the single UPDATE, so a refusal leaves the card as it was.
QString moneyCardToAvailableCard(const SoapCall &call, const QString &args)
{
    return L::run(call, [&](const QSqlDatabase &db) {
        const L::Card c = L::card(db, L::paramInt(args, "CardID"));
        const qint64 typeId = L::paramInt(args, "NewCardTypeID");
        QSqlQuery t = D::exec(db, QStringLiteral("SELECT SaleType FROM SvrCardTypes WHERE ID=?"), {typeId});
        if (!t.next())
            throw L::Refusal{QStringLiteral("未找到指定的卡类型")};
        // The target must be a type of SaleType 3; an unknown type number was already refused
        // above with its own message.
        if (t.value(0).toInt() != 3)
            throw L::Refusal{QStringLiteral("新卡类型不是通卡")};
        QSqlQuery old = D::exec(db, QStringLiteral("SELECT SaleType FROM SvrCardTypes WHERE ID=?"), {c.cardTypeId});
        // Only a type row that is found can refuse here: a card whose old type is no longer in
        // SvrCardTypes passes, while one already of SaleType 3 is refused.
        if (old.next() && old.value(0).toInt() != 1)
            throw L::Refusal{QStringLiteral("只有储值卡可以转为通卡")};
        // Only the type number changes; no booking is made, so the balances need no matching
        // entry.
        D::exec(db, QStringLiteral("UPDATE SvrCards SET CardTypeID=? WHERE ID=?"), {typeId, c.id});
        return L::text(L::okDocument());
    });
}

const CommonVerbRegistry::Registration registration("Card_MoneyCardToAvailableCard", moneyCardToAvailableCard);

} // namespace file_Card_MoneyCardToAvailableCard
} // namespace
} // namespace quellix
