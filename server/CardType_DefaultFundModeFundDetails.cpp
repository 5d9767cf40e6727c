// CardType_DefaultFundModeFundDetails: the lines and totals of a card type's
// default deposit mode; a type without one answers empty totals.
#include "CardLedger.h"
#include "CommonVerbRegistry.h"
#include "MemberServiceData.h"

#include <QSqlQuery>

namespace quellix {
namespace {
namespace file_CardType_DefaultFundModeFundDetails {

using L = CardLedger;

QString defaultFundModeFundDetails(const SoapCall &call, const QString &args)
{
    return L::read(call, [&](const QSqlDatabase &db) {
        QSqlQuery m = MemberServiceData::exec(db, QStringLiteral("SELECT ID FROM SvrFundModes WHERE CardTypeID=?"
                                                                 " ORDER BY IsDefault DESC, ID LIMIT 1"),
                                              {L::paramInt(args, "CardTypeID")});
        const qint64 id = m.next() ? m.value(0).toLongLong() : 0;
        QDomDocument doc = L::okDocument();
        doc.documentElement().appendChild(L::fundDetails(db, doc, id));
        return L::text(doc);
    });
}

const CommonVerbRegistry::Registration registration("CardType_DefaultFundModeFundDetails", defaultFundModeFundDetails, CommonVerbRegistry::Reads{});

} // namespace file_CardType_DefaultFundModeFundDetails
} // namespace
} // namespace quellix
