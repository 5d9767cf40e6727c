// card_getaccountdetails: the bookings of one account of a card, oldest
// first, as a record set under the reply's root.
#include "CardLedger.h"
#include "CommonVerbRegistry.h"
#include "MemberServiceData.h"

#include <QSqlQuery>

namespace quellix {
namespace {

using L = CardLedger;

QString getAccountDetails(const SoapCall &call, const QString &args)
{
    return L::run(call, [&](const QSqlDatabase &db) {
        const L::Account a = L::account(db, L::paramInt(args, "AccountID"));
        QSqlQuery q = MemberServiceData::exec(
            db, QStringLiteral("SELECT ID AS intID, Kind AS intKind, Money AS decMoney, Fund AS decFundMoney, Times AS decTime,"
                               " BillCode AS vhrBillCode, CreateTime AS dtmCreateTime, Cancelled AS intCancelled"
                               " FROM SvrAccountDetails WHERE AccountID=? ORDER BY ID"),
            {a.id});
        QDomDocument doc = L::okDocument();
        MemberServiceData::appendRecordSet(doc.documentElement(), q);
        return L::text(doc);
    });
}

const CommonVerbRegistry::Registration registration("card_getaccountdetails", getAccountDetails);

} // namespace
} // namespace quellix
