// account_initialize_cent and account_initialize_cent_shop: the points of one
// card, or of every card of the shop, set to 0; each clearing is a booking
// of its own on the card's points.
#include "CardLedger.h"
#include "CardTypeData.h"
#include "CommonVerbRegistry.h"
#include "MemberServiceData.h"

#include <QSqlQuery>

namespace quellix {
namespace {
namespace file_account_initialize_cent {

using L = CardLedger;

void clearCardCent(const QSqlDatabase &db, qint64 cardId)
{
    const L::Card c = L::card(db, cardId, false);
    if (c.cent != 0)
        L::book(db, {c.id, L::Points, 0, -c.cent, 0, 0, L::Change, QStringLiteral("CentClear"), {}});
}

QString initializeCardCent(const SoapCall &call, const QString &args)
{
    return L::run(call, [&](const QSqlDatabase &db) {
        // The shop program names the card nCardID.
        const qint64 cardId = L::paramInt(args, "nCardID");
        clearCardCent(db, cardId != 0 ? cardId : L::paramInt(args, "CardID"));
        return L::text(L::okDocument());
    });
}

QString initializeShopCent(const SoapCall &call, const QString &)
{
    return L::run(call, [&](const QSqlDatabase &db) {
        // A session that never named its shop is the stand-in's one shop.
        const qint64 shop = CardTypeData::shopOf(call);
        QSqlQuery q = MemberServiceData::exec(db, QStringLiteral("SELECT ID FROM SvrCards WHERE Cent<>0 AND ShopID IN (SELECT ShopID FROM temp.CallerShops) AND (?=0 OR ShopID=?)"),
                                              {shop, shop});
        QList<qint64> cards;
        while (q.next())
            cards << q.value(0).toLongLong();
        for (qint64 id : std::as_const(cards))
            clearCardCent(db, id);
        return L::text(L::okDocument());
    });
}

const CommonVerbRegistry::Registration card("account_initialize_cent", initializeCardCent);
const CommonVerbRegistry::Registration shop("account_initialize_cent_shop", initializeShopCent);

} // namespace file_account_initialize_cent
} // namespace
} // namespace quellix
