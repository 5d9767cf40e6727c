// CardType_FundMode_UpdateInfo: a deposit mode's totals and its full set of
// lines, replacing the ones it had. Only the type's own shop may change it.
#include "CardTypeData.h"
#include "CommonVerbRegistry.h"
#include "MemberServiceData.h"

#include <QSqlQuery>

namespace quellix {
namespace {
namespace file_CardType_FundMode_UpdateInfo {

using D = MemberServiceData;
using L = CardLedger;

// The mode and its type's shop are checked before the sent data is read, and the base record
// before the first write.
QString fundModeUpdateInfo(const SoapCall &call, const QString &args)
{
    return CardTypeData::run(call, [&](const QSqlDatabase &db) {
        const qint64 id = L::paramInt(args, "FundModeID");
        QSqlQuery m = D::exec(db, QStringLiteral("SELECT CardTypeID FROM SvrFundModes WHERE ID=?"), {id});
        if (!m.next())
            throw L::Refusal{QStringLiteral("存款模式不存在")};
        if (CardTypeData::typeShop(db, m.value(0).toLongLong()) != CardTypeData::shopOf(call))
            throw L::Refusal{QStringLiteral("该卡类型不是本店创建的，充值模式不能被修改")};
        const QDomElement root = L::dataDocument(args).documentElement();
        const QList<CardTypeData::Record> base = CardTypeData::records(
            root.firstChildElement(QStringLiteral("BaseInfo")).firstChildElement(QStringLiteral("RecordSet")));
        if (base.isEmpty())
            throw L::Refusal{QStringLiteral("数据格式有误")};
        // The store keeps the paid money and the presented rest, not the total: 100 paid of 120 is
        // stored as 100 and 20, which CardType_FundMode_GetInfo adds up again.
        const double fund = CardTypeData::number(base.first(), "decFundMoney");
        const double total = CardTypeData::number(base.first(), "decTotalMoney");
        D::exec(db, QStringLiteral("UPDATE SvrFundModes SET TotalFundMoney=?, OpenCardPresentMoney=? WHERE ID=?"),
                {fund, total - fund, id});
        // The sent lines are the whole new set, so a line the shop leaves out is gone, and kept
        // ones get new IDs.
        D::exec(db, QStringLiteral("DELETE FROM SvrFundModeDetails WHERE FundModeID=?"), {id});
        for (const CardTypeData::Record &r :
             CardTypeData::records(root.firstChildElement(QStringLiteral("TimeItemSet")).firstChildElement(QStringLiteral("RecordSet")))) {
            const qint64 item = r.value(QStringLiteral("intItemID")).toLongLong();
            const double money = CardTypeData::number(r, "decMoney");
            // Zero passes. This refusal can come after the old lines are deleted and some new ones
            // written, so all of it has to stay inside the one transaction of run.
            if (money < 0)
                throw L::Refusal{QStringLiteral("储值账户存款额不能小于 0")};
            // Item -1 becomes category 1, the money account, and its FundMoney is the paid part,
            // never more than the line holds: with 100 paid, a line of 120 gets 100 and a line of
            // 80 gets 80. Other items become category 3 with no paid part.
            D::exec(db, QStringLiteral("INSERT INTO SvrFundModeDetails (FundModeID, AccountCate, ItemID, FundTime, AccountMoney,"
                                       " FundMoney) VALUES (?,?,?,?,?,?)"),
                    {id, item == -1 ? 1 : 3, item, CardTypeData::number(r, "decTime"), money, item == -1 ? qMin(fund, money) : 0.0});
        }
        return L::text(L::okDocument());
    });
}

const CommonVerbRegistry::Registration registration("CardType_FundMode_UpdateInfo", fundModeUpdateInfo);

} // namespace file_CardType_FundMode_UpdateInfo
} // namespace
} // namespace quellix
