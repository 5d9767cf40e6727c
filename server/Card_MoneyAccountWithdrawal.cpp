// Card_MoneyAccountWithdrawal: money paid out of the card's money account,
// deposited money only; never more than the balance or the paid money.
#include "CardLedger.h"
#include "CommonVerbRegistry.h"
#include "ShopSession.h"

namespace quellix {
namespace {
namespace file_Card_MoneyAccountWithdrawal {

using L = CardLedger;

QString moneyAccountWithdrawal(const SoapCall &call, const QString &args)
{
    return L::run(call, [&](const QSqlDatabase &db) {
        const L::Card c = L::card(db, L::paramInt(args, "CardID"));
        const double money = L::paramNumber(args, "Money");
        if (!(money > 0))
            throw L::Refusal{QStringLiteral("取款金额有误")};
        const qint64 id = L::book(db, {c.id, L::Money, 0, -money, -L::withdrawableFund(c, money), 0, L::Withdrawal,
                                       L::param(args, "BillCode"), {}});
        return ShopSession::resultDocument(true, QString(), {{QStringLiteral("DetailID"), QString::number(id)}});
    });
}

const CommonVerbRegistry::Registration registration("Card_MoneyAccountWithdrawal", moneyAccountWithdrawal);

} // namespace file_Card_MoneyAccountWithdrawal
} // namespace
} // namespace quellix
