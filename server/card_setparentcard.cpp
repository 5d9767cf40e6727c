// card_setparentcard: binds a card to its master card, found by id or number.
#include "CardLedger.h"
#include "CommonVerbRegistry.h"
#include "MemberServiceData.h"
#include "ParentCards.h"

namespace quellix {
namespace {
namespace file_card_setparentcard {

using L = CardLedger;

QString setParentCard(const SoapCall &call, const QString &args)
{
    // The number's form is made here, before the store's lock.
    const QString parentNo = L::param(args, "ParentCardNo");
    const QString parentKey = CardNumbers::key(parentNo);
    return L::run(call, [&](const QSqlDatabase &db) {
        const L::Card card = L::card(db, L::paramInt(args, "CardID"), false);
        const qint64 parent = ParentCards::find(db, L::paramInt(args, "ParentCardID"), parentNo, parentKey);
        if (parent == card.id)
            throw L::Refusal{QStringLiteral("主卡不能是本卡")};
        MemberServiceData::exec(db, QStringLiteral("UPDATE SvrCards SET ParentCardID=? WHERE ID=?"), {parent, card.id});
        QDomDocument doc = L::okDocument();
        doc.documentElement().setAttribute(QStringLiteral("ParentCardID"), QString::number(parent));
        return L::text(doc);
    });
}

const CommonVerbRegistry::Registration registration("card_setparentcard", setParentCard);

} // namespace file_card_setparentcard
} // namespace
} // namespace quellix
