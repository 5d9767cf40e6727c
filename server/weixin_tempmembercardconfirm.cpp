// weixin_tempmembercardconfirm: a temporary electronic card was replaced by
// a formal card at a shop; the pair is kept so the phone shows the new card.
#include "CardLedger.h"
#include "CommonVerbRegistry.h"
#include "MemberServiceData.h"

namespace quellix {
namespace {
namespace file_weixin_tempmembercardconfirm {

using L = CardLedger;

QString confirmTempMemberCard(const SoapCall &call, const QString &args)
{
    return L::run(call, [&](const QSqlDatabase &db) {
        const qint64 tempCardId = L::paramInt(args, "TempCardID");
        const qint64 cardId = L::paramInt(args, "CardID");
        MemberServiceData::exec(db, QStringLiteral("create table if not exists WX_TempCardConfirms (TempCardID integer primary key, "
                                                   "CardID integer, ConfirmTime text)"));
        MemberServiceData::exec(db, QStringLiteral("insert or replace into WX_TempCardConfirms (TempCardID, CardID, ConfirmTime) "
                                                   "values (?, ?, ?)"),
                                {tempCardId, cardId, L::now()});
        return L::text(L::okDocument());
    });
}

const CommonVerbRegistry::Registration registration("weixin_tempmembercardconfirm", confirmTempMemberCard);

} // namespace file_weixin_tempmembercardconfirm
} // namespace
} // namespace quellix
