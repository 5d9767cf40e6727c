// card_getaccountcateinfoset: every account of a card with its category, as
// a record set under the reply's root.
#include "CardLedger.h"
#include "CommonVerbRegistry.h"

namespace quellix {
namespace {

using L = CardLedger;

QString getAccountCateInfoSet(const SoapCall &call, const QString &args)
{
    return L::run(call, [&](const QSqlDatabase &db) {
        const L::Card c = L::card(db, L::paramInt(args, "CardID"), false);
        QDomDocument doc = L::okDocument();
        L::appendAccountInfoSet(db, doc.documentElement(), c.id);
        return L::text(doc);
    });
}

const CommonVerbRegistry::Registration registration("card_getaccountcateinfoset", getAccountCateInfoSet);

} // namespace
} // namespace quellix
