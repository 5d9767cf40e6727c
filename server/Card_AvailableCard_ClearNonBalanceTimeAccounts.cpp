// Card_AvailableCard_ClearNonBalanceTimeAccounts: the card's time-item
// accounts with neither uses nor value left are removed; their bookings stay.
#include "CardLedger.h"
#include "CommonVerbRegistry.h"
#include "MemberServiceData.h"

namespace quellix {
namespace {
namespace file_Card_AvailableCard_ClearNonBalanceTimeAccounts {

using L = CardLedger;

QString clearEmptyTimeAccounts(const SoapCall &call, const QString &args)
{
    return L::run(call, [&](const QSqlDatabase &db) {
        const L::Card c = L::card(db, L::paramInt(args, "CardID"));
        MemberServiceData::exec(db, QStringLiteral("DELETE FROM SvrCardAccounts WHERE CardID=? AND AccountCate=3 AND"
                                                   " TimeSurplus<=0.00004 AND MoneySurplus<=0.004"),
                                {c.id});
        return L::text(L::okDocument());
    });
}

const CommonVerbRegistry::Registration registration("Card_AvailableCard_ClearNonBalanceTimeAccounts", clearEmptyTimeAccounts);

} // namespace file_Card_AvailableCard_ClearNonBalanceTimeAccounts
} // namespace
} // namespace quellix
