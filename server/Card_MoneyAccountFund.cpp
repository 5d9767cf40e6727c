// Card_MoneyAccountFund: a deposit into the card's money account: the value
// credited and the part of it the customer paid. A deposit sent under its
// run's key (BookingKey) keeps it: the same deposit sent again (its answer
// was lost on the way) books nothing more and is answered with its first
// booking; another request under a key the server holds is refused. Asked
// after with FindOnly, it books nothing: the key's booking is the answer,
// or the key is closed, so a request still on its way books nothing.
#include "CardLedger.h"
#include "CommonVerbRegistry.h"
#include "ShopSession.h"

namespace quellix {
namespace {
namespace file_Card_MoneyAccountFund {

using L = CardLedger;

QString moneyAccountFund(const SoapCall &call, const QString &args)
{
    return L::run(call, [&](const QSqlDatabase &db) {
        const L::Card c = L::card(db, L::paramInt(args, "CardID"), false);
        const double money = L::paramNumber(args, "AccountMoney");
        const double fund = L::paramNumber(args, "FundMoney");
        const QString billCode = L::param(args, "BillCode");
        const QString key = L::param(args, "BookingKey");
        if (const std::optional<QString> answer = L::keyedBooking(db, key, c, money, billCode, L::findOnly(args)))
            return *answer;
        if (money < 0 || fund < 0 || fund > money + 0.004)
            throw L::Refusal{QStringLiteral("存款金额有误")};
        const qint64 id = L::book(db, {c.id, L::Money, 0, money, fund, 0, L::Fund, billCode, {}});
        L::keepKey(db, id, key);
        return ShopSession::resultDocument(true, QString(), {{QStringLiteral("DetailID"), QString::number(id)}});
    });
}

const CommonVerbRegistry::Registration registration("Card_MoneyAccountFund", moneyAccountFund);

} // namespace file_Card_MoneyAccountFund
} // namespace
} // namespace quellix
