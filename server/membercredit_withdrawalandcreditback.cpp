// membercredit_withdrawalandcreditback: money taken out of the card's money
// account to repay its member's credit debt, both in one step; never more
// than the member owes.
#include "CardLedger.h"
#include "CommonVerbRegistry.h"
#include "MemberServiceData.h"
#include "ShopSession.h"

#include <QSqlQuery>

namespace quellix {
namespace {
namespace file_membercredit_withdrawalandcreditback {

using L = CardLedger;

// The reply of a pair booked: the withdrawal's and the repayment's details
// and the card's balances now.
QString pairReply(const QSqlDatabase &db, const L::Card &c, qint64 withdrawal, qint64 back)
{
    const L::Card after = L::card(db, c.id, false);
    return ShopSession::resultDocument(true, QString(), {{QStringLiteral("MemberID"), QString::number(c.memberId)},
                                                         {QStringLiteral("WithdrawalID"), QString::number(withdrawal)},
                                                         {QStringLiteral("BackCreditID"), QString::number(back)},
                                                         {QStringLiteral("MoneyBalance"), L::number(after.money)},
                                                         {QStringLiteral("FundBalance"), L::number(after.fund)}});
}

// The pair goes under its run's key (BookingKey): the withdrawal holds it,
// the repayment its run's second place. Sent again under it, the pair is
// answered with what it booked the first time; any other request under it
// is refused. Asked only to find it (FindOnly=1), a key that holds none is
// closed, so that the request still on its way books nothing.
QString withdrawalAndCreditBack(const SoapCall &call, const QString &args)
{
    return L::run(call, [&](const QSqlDatabase &db) {
        const qint64 cardId = L::paramInt(args, "CardID");
        const double money = L::paramNumber(args, "Money");
        const QString key = L::param(args, "BookingKey");
        const QString backKey = key.isEmpty() ? QString() : key.section(QLatin1Char('.'), 0, 0) + QStringLiteral(".2");
        if (!key.isEmpty()) {
            const L::KeyLookUp k = L::lookUpKey(db, key, {"SvrAccountDetails", cardId, -money, L::param(args, "WithdrawalBillCode"), {}});
            if (k.holder == L::KeyHolder::Ours) {
                const L::KeyLookUp back = L::lookUpKey(db, backKey, {});
                return pairReply(db, L::card(db, cardId, false), k.id, back.id);
            }
            if (L::param(args, "FindOnly") == QLatin1String("1") && k.holder != L::KeyHolder::Taken) {
                // Answered, not raised: a refusal rolls the store back, and
                // the close with it.
                L::closeKey(db, key);
                return ShopSession::resultDocument(false, L::kNotBooked);
            }
            if (k.holder != L::KeyHolder::Free || L::keyHeld(db, backKey))
                throw L::Refusal{L::kKeyTaken};
        }
        const L::Card c = L::card(db, cardId);
        if (!(money > 0))
            throw L::Refusal{QStringLiteral("取款金额有误")};
        QSqlQuery credit = MemberServiceData::exec(db, QStringLiteral("SELECT AccountSurplus FROM SvrCreditAccounts WHERE MemberID=?"),
                                                   {c.memberId});
        if (!credit.next())
            throw L::Refusal{QStringLiteral("会员挂账账户不存在")};
        if (money > -credit.value(0).toDouble() + 0.004)
            throw L::Refusal{QStringLiteral("还款金额超出会员挂账欠款")};
        const qint64 withdrawal = L::book(db, {c.id, L::Money, 0, -money, -L::withdrawableFund(c, money), 0, L::Withdrawal,
                                               L::param(args, "WithdrawalBillCode"), {}});
        const qint64 back = L::creditBack(db, c.memberId, money, L::param(args, "BackCreditBillCode"));
        if (!key.isEmpty()) {
            MemberServiceData::exec(db, QStringLiteral("UPDATE SvrAccountDetails SET BookingKey=? WHERE ID=?"), {key, withdrawal});
            MemberServiceData::exec(db, QStringLiteral("UPDATE SvrCreditDetails SET BookingKey=?, ShopUser=? WHERE ID=?"),
                                    {backKey, MemberServiceData::requestShop(), back});
        }
        return pairReply(db, c, withdrawal, back);
    });
}

const CommonVerbRegistry::Registration registration("membercredit_withdrawalandcreditback", withdrawalAndCreditBack);

} // namespace file_membercredit_withdrawalandcreditback
} // namespace
} // namespace quellix
