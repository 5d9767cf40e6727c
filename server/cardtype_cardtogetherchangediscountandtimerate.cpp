// cardtype_cardtogetherchangediscountandtimerate: every card of the shop's
// own type takes the type's current discount and count ratio. The stand-in's
// cards read both from their type, so only the type is checked here.
#include "CardTypeData.h"
#include "CommonVerbRegistry.h"

namespace quellix {
namespace {
namespace file_cardtype_cardtogetherchangediscountandtimerate {

QString reapply(const SoapCall &call, const QString &args)
{
    return CardTypeData::run(call, [&](const QSqlDatabase &db) {
        if (CardTypeData::typeShop(db, CardLedger::paramInt(args, "CardTypeID")) != CardTypeData::shopOf(call))
            throw CardLedger::Refusal{QStringLiteral("该卡类型不是本店卡类型")};
        return CardLedger::text(CardLedger::okDocument());
    });
}

const CommonVerbRegistry::Registration registration("cardtype_cardtogetherchangediscountandtimerate", reapply);

} // namespace file_cardtype_cardtogetherchangediscountandtimerate
} // namespace
} // namespace quellix
