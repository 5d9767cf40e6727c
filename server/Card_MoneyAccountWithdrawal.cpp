// Card_MoneyAccountWithdrawal: money paid out of the card's money account,
// deposited money only; never more than the balance or the paid money. A
// withdrawal sent under its run's key (BookingKey) keeps it: sent again it
// pays nothing more and is answered with its first booking; another request
// under a key the server holds is refused.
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
        const L::Card c = L::card(db, L::paramInt(args, "CardID"), false);
        const double money = L::paramNumber(args, "Money");
        const QString billCode = L::param(args, "BillCode");
        const QString key = L::param(args, "BookingKey");
        if (const std::optional<QString> answer = L::keyedBooking(db, key, c, -money, billCode, L::findOnly(args)))
            return *answer;
        if (!(money > 0))
            throw L::Refusal{QStringLiteral("取款金额有误")};
        const qint64 id = L::book(db, {c.id, L::Money, 0, -money, -L::withdrawableFund(c, money), 0, L::Withdrawal, billCode, {}});
        L::keepKey(db, id, key);
        return ShopSession::resultDocument(true, QString(), {{QStringLiteral("DetailID"), QString::number(id)}});
    });
}

const CommonVerbRegistry::Registration registration("Card_MoneyAccountWithdrawal", moneyAccountWithdrawal);

} // namespace file_Card_MoneyAccountWithdrawal
} // namespace
} // namespace quellix
