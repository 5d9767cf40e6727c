// Card_GetAccountInfoSet: the card's accounts (AccountInfoSet) with its
// points balance as the attribute CentSurplus.
#include "CardLedger.h"
#include "CommonVerbRegistry.h"

namespace quellix {
namespace {
namespace file_Card_GetAccountInfoSet {

using L = CardLedger;

// Takes the points balance from the card record and the accounts from a second look-up by the
// card's id, both inside one L::read callback.
QString getAccountInfoSet(const SoapCall &call, const QString &args)
{
    return L::read(call, [&](const QSqlDatabase &db) {
        const L::Card c = L::card(db, L::paramInt(args, "CardID"), false);
        QDomDocument doc = L::okDocument();
        QDomElement accounts = doc.createElement(QStringLiteral("AccountInfoSet"));
        accounts.setAttribute(QStringLiteral("CentSurplus"), L::number(c.cent));
        doc.documentElement().appendChild(accounts);
        // The set is already part of doc; QDomElement shares its node, so accounts added at this
        // point are in the text made below.
        L::appendAccountInfoSet(db, accounts, c.id);
        return L::text(doc);
    });
}

const CommonVerbRegistry::Registration registration("Card_GetAccountInfoSet", getAccountInfoSet, CommonVerbRegistry::Reads{});

} // namespace file_Card_GetAccountInfoSet
} // namespace
} // namespace quellix
