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

QString withdrawalAndCreditBack(const SoapCall &call, const QString &args)
{
    return L::run(call, [&](const QSqlDatabase &db) {
        const L::Card c = L::card(db, L::paramInt(args, "CardID"));
        const double money = L::paramNumber(args, "Money");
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
        const L::Card after = L::card(db, c.id);
        return ShopSession::resultDocument(true, QString(), {{QStringLiteral("MemberID"), QString::number(c.memberId)},
                                                             {QStringLiteral("WithdrawalID"), QString::number(withdrawal)},
                                                             {QStringLiteral("BackCreditID"), QString::number(back)},
                                                             {QStringLiteral("MoneyBalance"), L::number(after.money)},
                                                             {QStringLiteral("FundBalance"), L::number(after.fund)}});
    });
}

const CommonVerbRegistry::Registration registration("membercredit_withdrawalandcreditback", withdrawalAndCreditBack);

} // namespace file_membercredit_withdrawalandcreditback
} // namespace
} // namespace quellix
