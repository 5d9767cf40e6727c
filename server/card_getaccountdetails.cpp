// card_getaccountdetails: the bookings of one account of a card, oldest
// first, as a record set under the reply's root. The money and points
// accounts are read by the ids the account history hands out for them.
#include "CardHistoryData.h"
#include "CardLedger.h"
#include "CommonVerbRegistry.h"

namespace quellix {
namespace {
namespace file_card_getaccountdetails {

using L = CardLedger;

QString getAccountDetails(const SoapCall &call, const QString &args)
{
    return L::read(call, [&](const QSqlDatabase &db) {
        qint64 accountId = L::paramInt(args, "AccountID");
        if (accountId < 0)
            L::card(db, -accountId / 10, false);
        else
            accountId = L::account(db, accountId).id;
        QDomDocument doc = L::okDocument();
        CardHistoryData::appendDetails(db, doc.documentElement(), accountId);
        return L::text(doc);
    });
}

const CommonVerbRegistry::Registration registration("card_getaccountdetails", getAccountDetails, CommonVerbRegistry::Reads{});

} // namespace file_card_getaccountdetails
} // namespace
} // namespace quellix
