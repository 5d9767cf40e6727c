// Card_CardTypeTimeItemTimeRateSet: the rates of the time items of the
// card's type (TimeRateSet).
#include "CardLedger.h"
#include "CardTimeRates.h"
#include "CardTypeData.h"
#include "CommonVerbRegistry.h"

namespace quellix {
namespace {
namespace file_Card_CardTypeTimeItemTimeRateSet {

using L = CardLedger;

// Finds the card first, then attaches an empty TimeRateSet element to the reply and has
// CardTimeRates fill it by the card's id; the card's type is not looked up here.
QString cardTypeTimeRates(const SoapCall &call, const QString &args)
{
    return CardTypeData::run(call, [&](const QSqlDatabase &db) {
        const L::Card c = L::card(db, L::paramInt(args, "CardID"), false);
        QDomDocument doc = L::okDocument();
        QDomElement rates = doc.createElement(QStringLiteral("TimeRateSet"));
        doc.documentElement().appendChild(rates);
        // rates is a handle to the node already in doc, so what is appended now still reaches the
        // text.
        CardTimeRates::appendRateSet(db, rates, c.id);
        return L::text(doc);
    });
}

const CommonVerbRegistry::Registration registration("Card_CardTypeTimeItemTimeRateSet", cardTypeTimeRates);

} // namespace file_Card_CardTypeTimeItemTimeRateSet
} // namespace
} // namespace quellix
