// Card_CanWithdrawal: whether money can be taken out of the card now: a card
// in use with deposited money left.
#include "CardLedger.h"
#include "CommonVerbRegistry.h"
#include "ShopSession.h"

namespace quellix {
namespace {

using L = CardLedger;

QString canWithdrawal(const SoapCall &call, const QString &args)
{
    return L::run(call, [&](const QSqlDatabase &db) {
        const L::Card c = L::card(db, L::paramInt(args, "CardID"), false);
        QString why;
        if (c.state != 0)
            why = QStringLiteral("会员卡已挂失或已退卡");
        else if (c.money <= 0)
            why = QStringLiteral("卡内余额不足");
        if (why.isEmpty())
            return ShopSession::resultDocument(true, QString(), {{QStringLiteral("Can"), QStringLiteral("True")}});
        return ShopSession::resultDocument(true, QString(), {{QStringLiteral("Can"), QStringLiteral("False")},
                                                             {QStringLiteral("Cause2"), why}});
    });
}

const CommonVerbRegistry::Registration registration("Card_CanWithdrawal", canWithdrawal);

} // namespace
} // namespace quellix
