// cardtype_cardbacthchangetype: every card of the old type moves to the new
// one; both must be known and of the same sale kind.
#include "CardTypeData.h"
#include "CommonVerbRegistry.h"
#include "MemberServiceData.h"

#include <QSqlQuery>

namespace quellix {
namespace {
namespace file_cardtype_cardbacthchangetype {

using D = MemberServiceData;
using L = CardLedger;

int saleKindOf(const QSqlDatabase &db, qint64 id)
{
    QSqlQuery q = D::exec(db, QStringLiteral("SELECT SaleType FROM SvrCardTypes WHERE ID=?"), {id});
    if (!q.next())
        throw L::Refusal{QStringLiteral("卡类型不存在")};
    return q.value(0).toInt();
}

QString batchChangeType(const SoapCall &call, const QString &args)
{
    return CardTypeData::run(call, [&](const QSqlDatabase &db) {
        const qint64 from = L::paramInt(args, "CardTypeIDOld");
        const qint64 to = L::paramInt(args, "CardTypeIDNew");
        if (saleKindOf(db, from) != saleKindOf(db, to))
            throw L::Refusal{QStringLiteral("会员卡只能更改为相同消费类型的卡类型")};
        D::exec(db, QStringLiteral("UPDATE SvrCards SET CardTypeID=? WHERE CardTypeID=?"), {to, from});
        return L::text(L::okDocument());
    });
}

const CommonVerbRegistry::Registration registration("cardtype_cardbacthchangetype", batchChangeType);

} // namespace file_cardtype_cardbacthchangetype
} // namespace
} // namespace quellix
