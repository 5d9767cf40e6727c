// Card_AvailableCard_ChangeTimeItem: a time-item account of the card counts
// another service item from now on; its uses and value stay.
#include "CardLedger.h"
#include "CommonVerbRegistry.h"
#include "MemberServiceData.h"

#include <QSqlQuery>

namespace quellix {
namespace {
namespace file_Card_AvailableCard_ChangeTimeItem {

using L = CardLedger;

// Moves one time-item account to another service item by a single UPDATE of its ItemID; the row
// keeps its ID, so bookings that name it by AccountID still find it.
QString changeTimeItem(const SoapCall &call, const QString &args)
{
    return L::run(call, [&](const QSqlDatabase &db) {
        const L::Card c = L::card(db, L::paramInt(args, "CardID"));
        const qint64 newItem = L::paramInt(args, "NewItemID");
        if (newItem <= 0)
            throw L::Refusal{QStringLiteral("项目不存在")};
        // The WHERE clause holds the checks: the account must be this card's, of category 3 and
        // still on OldItemID. After a change from 5 to 8, the same request again matches no row
        // and is refused.
        QSqlQuery q = MemberServiceData::exec(db, QStringLiteral("UPDATE SvrCardAccounts SET ItemID=? WHERE ID=? AND CardID=?"
                                                                 " AND AccountCate=3 AND ItemID=?"),
                                              {newItem, L::paramInt(args, "AccountID"), c.id, L::paramInt(args, "OldItemID")});
        if (q.numRowsAffected() != 1)
            throw L::Refusal{QStringLiteral("会员卡账户不存在")};
        return L::text(L::okDocument());
    });
}

const CommonVerbRegistry::Registration registration("Card_AvailableCard_ChangeTimeItem", changeTimeItem);

} // namespace file_Card_AvailableCard_ChangeTimeItem
} // namespace
} // namespace quellix
