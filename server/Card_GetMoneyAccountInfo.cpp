// Card_GetMoneyAccountInfo: the card's money-account summary in the element
// Info, with its member's credit that is still available.
#include "CardLedger.h"
#include "CommonVerbRegistry.h"
#include "MemberServiceData.h"

#include <QSqlQuery>

namespace quellix {
namespace {
namespace file_Card_GetMoneyAccountInfo {

using L = CardLedger;

// Gathers three reads into the attributes of one Info element: the card itself, the names of its
// type and member, and the member's credit account.
QString getMoneyAccountInfo(const SoapCall &call, const QString &args)
{
    return L::read(call, [&](const QSqlDatabase &db) {
        const L::Card c = L::card(db, L::paramInt(args, "CardID"), false);
        // LEFT JOINs keep the card's row when its type or member is not found; the missing columns
        // come back NULL and are answered as SaleType 0 and empty names.
        QSqlQuery t = MemberServiceData::exec(
            db, QStringLiteral("SELECT k.SaleType, k.Name, m.Name FROM SvrCards c LEFT JOIN SvrCardTypes k ON k.ID=c.CardTypeID"
                               " LEFT JOIN SvrMembers m ON m.ID=c.MemberID WHERE c.ID=?"),
            {c.id});
        // A QSqlQuery starts before its first row, so this step must come before the t.value()
        // reads below.
        t.next();
        QSqlQuery credit = MemberServiceData::exec(
            db, QStringLiteral("SELECT AccountSurplus + CreditLimitMoney FROM SvrCreditAccounts WHERE MemberID=?"), {c.memberId});
        QDomDocument doc = L::okDocument();
        QDomElement info = doc.createElement(QStringLiteral("Info"));
        info.setAttribute(QStringLiteral("ID"), QString::number(c.id));
        info.setAttribute(QStringLiteral("SaleType"), QString::number(t.value(0).toInt()));
        info.setAttribute(QStringLiteral("MemberID"), QString::number(c.memberId));
        info.setAttribute(QStringLiteral("MemberName"), t.value(2).toString());
        info.setAttribute(QStringLiteral("CardNo"), c.cardNo);
        info.setAttribute(QStringLiteral("CardTypeName"), t.value(1).toString());
        // Only a card in state 0 has money it can use: with 50 on it and another state this gives
        // 0, while TotalAccountSurplus still gives 50.
        info.setAttribute(QStringLiteral("ValidSurplusMoney"), L::number(c.state == 0 ? c.money : 0));
        info.setAttribute(QStringLiteral("CentSurplus"), L::number(c.cent));
        // No credit row gives 0, and an overdrawn limit is held at 0: a surplus of -80 with a
        // limit of 100 leaves 20, but -120 with the same limit gives 0, not -20.
        info.setAttribute(QStringLiteral("ValidCreditMoney"), L::number(credit.next() ? std::max(0.0, credit.value(0).toDouble()) : 0));
        info.setAttribute(QStringLiteral("TotalFundSurplus"), L::number(c.fund));
        info.setAttribute(QStringLiteral("TotalAccountSurplus"), L::number(c.money));
        doc.documentElement().appendChild(info);
        return L::text(doc);
    });
}

const CommonVerbRegistry::Registration registration("Card_GetMoneyAccountInfo", getMoneyAccountInfo, CommonVerbRegistry::Reads{});

} // namespace file_Card_GetMoneyAccountInfo
} // namespace
} // namespace quellix
