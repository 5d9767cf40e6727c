// CardType_FundMode_GetInfo: a deposit mode's totals (paid and created
// value) and its lines (-1 the money account, else a time item).
#include "CardTypeData.h"
#include "CommonVerbRegistry.h"
#include "MemberServiceData.h"

#include <QSqlQuery>

namespace quellix {
namespace {
namespace file_CardType_FundMode_GetInfo {

using D = MemberServiceData;

QString fundModeGetInfo(const SoapCall &call, const QString &args)
{
    return CardTypeData::read(call, [&](const QSqlDatabase &db) {
        const qint64 id = CardLedger::paramInt(args, "FundModeID");
        // The total is not stored: it is the paid money plus the presented part, so 100 paid and
        // 20 presented answer 120 and 100. CardType_FundMode_UpdateInfo splits the total the same
        // way, and the two must stay in step.
        QSqlQuery base = D::exec(db, QStringLiteral("SELECT ID AS intID, TotalFundMoney + OpenCardPresentMoney AS decTotalMoney,"
                                                    " TotalFundMoney AS decFundMoney FROM SvrFundModes WHERE ID=?"),
                                 {id});
        // Category 1 is the money account, answered as item -1 without a time; category 3 is a
        // time item under its own ItemID. Lines of other categories are left out. The update verb
        // turns -1 back into category 1.
        QSqlQuery lines = D::exec(db, QStringLiteral("SELECT ID AS intID, FundModeID AS intFundModeID,"
                                                     " iif(AccountCate=1, -1, ItemID) AS intItemID, AccountMoney AS decMoney,"
                                                     " iif(AccountCate=1, NULL, FundTime) AS decTime FROM SvrFundModeDetails"
                                                     " WHERE FundModeID=? AND AccountCate IN (1, 3) ORDER BY ID"),
                                  {id});
        QDomDocument doc = CardLedger::okDocument();
        // The update verb reads these same two element names. An unknown mode is not refused: both
        // come back without rows.
        QDomElement baseInfo = doc.createElement(QStringLiteral("BaseInfo"));
        QDomElement timeItems = doc.createElement(QStringLiteral("TimeItemSet"));
        doc.documentElement().appendChild(baseInfo);
        doc.documentElement().appendChild(timeItems);
        D::appendRecordSet(baseInfo, base);
        D::appendRecordSet(timeItems, lines);
        return CardLedger::text(doc);
    });
}

const CommonVerbRegistry::Registration registration("CardType_FundMode_GetInfo", fundModeGetInfo, CommonVerbRegistry::Reads{});

} // namespace file_CardType_FundMode_GetInfo
} // namespace
} // namespace quellix
