// card_getaccountcateinfoset: every account of a card with its category, as
// a record set under the reply's root; for the account history also the card
// (CardNo, SaleType), its accounts and packages (AccountSet), the time items
// of the packages (TimeItems) and the bookings of the first account
// (AccountDetails).
#include "CardHistoryData.h"
#include "CardLedger.h"
#include "CommonVerbRegistry.h"
#include "MemberServiceData.h"

#include <QSqlQuery>

namespace quellix {
namespace {
namespace file_card_getaccountcateinfoset {

using L = CardLedger;
using D = MemberServiceData;

QString getAccountCateInfoSet(const SoapCall &call, const QString &args)
{
    return L::read(call, [&](const QSqlDatabase &db) {
        const L::Card c = L::card(db, L::paramInt(args, "CardID"), false);
        QDomDocument doc = L::okDocument();
        QDomElement root = doc.documentElement();
        L::appendAccountInfoSet(db, root, c.id);
        QSqlQuery t = D::exec(db, QStringLiteral("SELECT ifnull(t.SaleType, 0) FROM SvrCards c LEFT JOIN SvrCardTypes t"
                                                 " ON t.ID=c.CardTypeID WHERE c.ID=?"),
                              {c.id});
        root.setAttribute(QStringLiteral("CardNo"), c.cardNo);
        root.setAttribute(QStringLiteral("SaleType"), t.next() ? t.value(0).toInt() : 0);
        QDomElement accounts = doc.createElement(QStringLiteral("AccountSet"));
        root.appendChild(accounts);
        const qint64 firstAccount = CardHistoryData::appendAccountSet(db, accounts, c.id);
        QDomElement items = doc.createElement(QStringLiteral("TimeItems"));
        root.appendChild(items);
        CardHistoryData::appendTimeItems(db, items, c.id);
        QDomElement details = doc.createElement(QStringLiteral("AccountDetails"));
        root.appendChild(details);
        CardHistoryData::appendDetails(db, details, firstAccount);
        return L::text(doc);
    });
}

const CommonVerbRegistry::Registration registration("card_getaccountcateinfoset", getAccountCateInfoSet, CommonVerbRegistry::Reads{});

} // namespace file_card_getaccountcateinfoset
} // namespace
} // namespace quellix
