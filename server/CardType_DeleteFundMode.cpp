// CardType_DeleteFundMode: a further deposit mode of the shop's own type
// goes with its lines; the type's opening deposit cannot be deleted here.
#include "CardTypeData.h"
#include "CommonVerbRegistry.h"
#include "MemberServiceData.h"

#include <QSqlQuery>

namespace quellix {
namespace {
namespace file_CardType_DeleteFundMode {

using D = MemberServiceData;
using L = CardLedger;

QString deleteFundMode(const SoapCall &call, const QString &args)
{
    return CardTypeData::run(call, [&](const QSqlDatabase &db) {
        const qint64 id = L::paramInt(args, "FundModeID");
        QSqlQuery m = D::exec(db, QStringLiteral("SELECT CardTypeID FROM SvrFundModes WHERE ID=? AND ifnull(IsDefault, 0)<>?"),
                              {id, CardTypeData::kOpeningMode});
        if (!m.next())
            throw L::Refusal{QStringLiteral("存款模式不存在")};
        if (CardTypeData::typeShop(db, m.value(0).toLongLong()) != CardTypeData::shopOf(call))
            throw L::Refusal{QStringLiteral("该卡类型不是本店创建的，充值模式不能被修改")};
        D::exec(db, QStringLiteral("DELETE FROM SvrFundModeDetails WHERE FundModeID=?"), {id});
        D::exec(db, QStringLiteral("DELETE FROM SvrFundModes WHERE ID=?"), {id});
        return L::text(L::okDocument());
    });
}

const CommonVerbRegistry::Registration registration("CardType_DeleteFundMode", deleteFundMode);

} // namespace file_CardType_DeleteFundMode
} // namespace
} // namespace quellix
