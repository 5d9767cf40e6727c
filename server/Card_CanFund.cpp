// Card_CanFund: whether the card may take a deposit now; a card in use whose
// type allows topping up again may.
#include "CardLedger.h"
#include "CommonVerbRegistry.h"
#include "MemberServiceData.h"

#include <QSqlQuery>

namespace quellix {
namespace {
namespace file_Card_CanFund {

using L = CardLedger;

QString canFund(const SoapCall &call, const QString &args)
{
    return L::read(call, [&](const QSqlDatabase &db) {
        const L::Card c = L::card(db, L::paramInt(args, "CardID"), false);
        QSqlQuery t = MemberServiceData::exec(db, QStringLiteral("SELECT ifnull(CanFundAgain,1) FROM SvrCardTypes WHERE ID=?"),
                                              {c.cardTypeId});
        QString why;
        if (c.state != 0)
            why = QStringLiteral("会员卡已挂失或已退卡");
        else if (t.next() && t.value(0).toInt() <= 0)
            why = QStringLiteral("该卡已被设置为不能续卡充值");
        return L::canReply(why);
    });
}

const CommonVerbRegistry::Registration registration("Card_CanFund", canFund, CommonVerbRegistry::Reads{});

} // namespace file_Card_CanFund
} // namespace
} // namespace quellix
