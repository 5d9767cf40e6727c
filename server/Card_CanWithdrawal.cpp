// Card_CanWithdrawal: whether money can be taken out of the card now: a card
// in use with deposited money left (present money is never paid out).
#include "CardLedger.h"
#include "CommonVerbRegistry.h"

namespace quellix {
namespace {
namespace file_Card_CanWithdrawal {

using L = CardLedger;

QString canWithdrawal(const SoapCall &call, const QString &args)
{
    return L::read(call, [&](const QSqlDatabase &db) {
        const L::Card c = L::card(db, L::paramInt(args, "CardID"), false);
        QString why;
        if (c.state != 0)
            why = QStringLiteral("会员卡已挂失或已退卡");
        else if (c.money <= 0)
            why = QStringLiteral("卡内余额不足");
        else if (c.fund <= 0)
            why = QStringLiteral("可取金额不足");
        return L::canReply(why);
    });
}

const CommonVerbRegistry::Registration registration("Card_CanWithdrawal", canWithdrawal, CommonVerbRegistry::Reads{});

} // namespace file_Card_CanWithdrawal
} // namespace
} // namespace quellix
