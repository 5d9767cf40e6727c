// card_checkparentcard: the master card a new card of a card type may be
// bound to, found by its id or its number; answered as ParentCardID.
#include "CardLedger.h"
#include "CommonVerbRegistry.h"
#include "ParentCards.h"

namespace quellix {
namespace {
namespace file_card_checkparentcard {

using L = CardLedger;

QString checkParentCard(const SoapCall &call, const QString &args)
{
    // The number's form is made here, before the store's lock.
    const QString parentNo = L::param(args, "ParentCardNo");
    const QString parentKey = CardNumbers::key(parentNo);
    return L::read(call, [&](const QSqlDatabase &db) {
        const qint64 parent = ParentCards::find(db, L::paramInt(args, "ParentCardID"), parentNo, parentKey);
        QDomDocument doc = L::okDocument();
        doc.documentElement().setAttribute(QStringLiteral("ParentCardID"), QString::number(parent));
        return L::text(doc);
    });
}

const CommonVerbRegistry::Registration registration("card_checkparentcard", checkParentCard, CommonVerbRegistry::Reads{});

} // namespace file_card_checkparentcard
} // namespace
} // namespace quellix
