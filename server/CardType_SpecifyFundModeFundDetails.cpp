// CardType_SpecifyFundModeFundDetails: the lines and totals of one deposit
// mode.
#include "CardLedger.h"
#include "CommonVerbRegistry.h"
#include "MemberServiceData.h"

#include <QSqlQuery>

namespace quellix {
namespace {
namespace file_CardType_SpecifyFundModeFundDetails {

using L = CardLedger;

// Answers for one fund mode: the ID from the arguments is looked up in SvrFundModes first, then
// the element L::fundDetails builds for it goes under the root of the reply.
QString specifyFundModeFundDetails(const SoapCall &call, const QString &args)
{
    return L::read(call, [&](const QSqlDatabase &db) {
        const qint64 id = L::paramInt(args, "FundModeID");
        QSqlQuery m = MemberServiceData::exec(db, QStringLiteral("SELECT 1 FROM SvrFundModes WHERE ID=?"), {id});
        // An ID with no row is refused here, so the caller can tell an unknown mode from one that
        // has no lines.
        if (!m.next())
            throw L::Refusal{QStringLiteral("充值模式不存在")};
        QDomDocument doc = L::okDocument();
        doc.documentElement().appendChild(L::fundDetails(db, doc, id));
        return L::text(doc);
    });
}

const CommonVerbRegistry::Registration registration("CardType_SpecifyFundModeFundDetails", specifyFundModeFundDetails, CommonVerbRegistry::Reads{});

} // namespace file_CardType_SpecifyFundModeFundDetails
} // namespace
} // namespace quellix
