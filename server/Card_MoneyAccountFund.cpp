// Card_MoneyAccountFund: a deposit into the card's money account: the value
// credited and the part of it the customer paid.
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
        const L::Card c = L::card(db, L::paramInt(args, "CardID"));
        const double money = L::paramNumber(args, "AccountMoney");
        const double fund = L::paramNumber(args, "FundMoney");
        if (money < 0 || fund < 0 || fund > money + 0.004)
            throw L::Refusal{QStringLiteral("存款金额有误")};
        const qint64 id = L::book(db, {c.id, L::Money, 0, money, fund, 0, L::Fund, L::param(args, "BillCode"), {}});
        return ShopSession::resultDocument(true, QString(), {{QStringLiteral("DetailID"), QString::number(id)}});
    });
}

const CommonVerbRegistry::Registration registration("Card_MoneyAccountFund", moneyAccountFund);

} // namespace file_Card_MoneyAccountFund
} // namespace
} // namespace quellix
