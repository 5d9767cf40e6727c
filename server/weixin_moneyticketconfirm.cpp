// weixin_moneyticketconfirm: an electronic money ticket accepted at a shop's
// cashier is used up; a ticket is used once only.
#include "CardLedger.h"
#include "CommonVerbRegistry.h"
#include "MemberServiceData.h"

#include <QSqlQuery>

namespace quellix {
namespace {
namespace file_weixin_moneyticketconfirm {

using L = CardLedger;

// Marks one ticket of one shop as used, or refuses it when WX_UsedMoneyTickets already holds the
// pair.
QString confirmMoneyTicket(const SoapCall &call, const QString &args)
{
    return L::run(call, [&](const QSqlDatabase &db) {
        const qint64 shopId = L::paramInt(args, "TicketShopID");
        const qint64 ticketId = L::paramInt(args, "MoneyTicketID");
        // Created on first use, so the queries below can rely on the table. The key spans both
        // columns because a ticket number counts only within its shop: (3, 50) and (4, 50) are two
        // tickets.
        MemberServiceData::exec(db, QStringLiteral("create table if not exists WX_UsedMoneyTickets (TicketShopID integer, "
                                                   "MoneyTicketID integer, UsedTime text, primary key (TicketShopID, MoneyTicketID))"));
        QSqlQuery q = MemberServiceData::exec(
            db, QStringLiteral("select count(*) from WX_UsedMoneyTickets where TicketShopID=? and MoneyTicketID=?"),
            {shopId, ticketId});
        // The first confirmation counts 0 rows and goes on to the insert; a repeat counts 1 and
        // leaves here, so the UsedTime of the first use stays as it was.
        if (q.next() && q.value(0).toInt() > 0)
            throw L::Refusal{QStringLiteral("该电子优惠券已被使用")};
        MemberServiceData::exec(db, QStringLiteral("insert into WX_UsedMoneyTickets (TicketShopID, MoneyTicketID, UsedTime) "
                                                   "values (?, ?, ?)"),
                                {shopId, ticketId, L::now()});
        return L::text(L::okDocument());
    });
}

const CommonVerbRegistry::Registration registration("weixin_moneyticketconfirm", confirmMoneyTicket);

} // namespace file_weixin_moneyticketconfirm
} // namespace
} // namespace quellix
