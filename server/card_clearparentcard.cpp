// card_clearparentcard: the card has no master card any more.
#include "CardLedger.h"
#include "CommonVerbRegistry.h"
#include "MemberServiceData.h"

namespace quellix {
namespace {
namespace file_card_clearparentcard {

using L = CardLedger;

QString clearParentCard(const SoapCall &call, const QString &args)
{
    return L::run(call, [&](const QSqlDatabase &db) {
        const L::Card card = L::card(db, L::paramInt(args, "CardID"), false);
        MemberServiceData::exec(db, QStringLiteral("UPDATE SvrCards SET ParentCardID=NULL WHERE ID=?"), {card.id});
        return L::text(L::okDocument());
    });
}

const CommonVerbRegistry::Registration registration("card_clearparentcard", clearParentCard);

} // namespace file_card_clearparentcard
} // namespace
} // namespace quellix
