// Card_TimeItemsTimeChange_2: uses of time items bought from the card's
// money account (Time above 0) or given back to it (Time below 0), with the
// value that moves; all lines or none.
#include "CardLedger.h"
#include "CommonVerbRegistry.h"
#include "MemberServiceData.h"

#include <QSqlQuery>

#include <cmath>

namespace quellix {
namespace {
namespace file_Card_TimeItemsTimeChange_2 {

using L = CardLedger;

QString timeItemsTimeChange(const SoapCall &call, const QString &args)
{
    return L::run(call, [&](const QSqlDatabase &db) {
        const L::Card c = L::card(db, L::paramInt(args, "CardID"));
        const QDomDocument data = L::dataDocument(args);
        const QDomElement items = data.documentElement().firstChildElement(QStringLiteral("ChangeItems"));
        for (QDomElement in = items.firstChildElement(QStringLiteral("ChangeItem")); !in.isNull();
             in = in.nextSiblingElement(QStringLiteral("ChangeItem"))) {
            const double times = L::attrNumber(in, "Time");
            const double money = std::fabs(L::attrNumber(in, "AccountMoney"));
            const qint64 itemId = L::attrInt(in, "ItemID");
            const qint64 packageId = L::attrInt(in, "PackageID");
            QSqlQuery a = MemberServiceData::exec(db, QStringLiteral("SELECT ID FROM SvrCardAccounts WHERE CardID=? AND"
                                                                     " AccountCate=3 AND GUID=? AND GUID<>''"),
                                                  {c.id, in.attribute(QStringLiteral("ItemGUID"))});
            qint64 accountId = 0;
            if (a.next())
                accountId = a.value(0).toLongLong();
            else if (times > 0 && itemId > 0)
                accountId = L::accountFor(db, c.id, L::TimeItem, itemId, packageId, 0, QString());
            else
                throw L::Refusal{QStringLiteral("会员卡账户不存在")};
            const QString billCode = QStringLiteral("TimeChange");
            if (times >= 0) {
                const L::Card now = L::card(db, c.id);
                const double fund = L::fundPart(now.money, now.fund, money);
                L::book(db, {c.id, L::Money, 0, -money, -fund, 0, L::Change, billCode, {}});
                L::book(db, {c.id, L::TimeItem, accountId, money, fund, times, L::Change, billCode, {}});
            } else {
                const L::Account acc = L::account(db, accountId);
                const double fund = L::fundPart(acc.money, acc.fund, money);
                L::book(db, {c.id, L::TimeItem, accountId, -money, -fund, times, L::Change, billCode, {}});
                L::book(db, {c.id, L::Money, 0, money, fund, 0, L::Change, billCode, {}});
            }
        }
        return L::text(L::okDocument());
    });
}

const CommonVerbRegistry::Registration registration("Card_TimeItemsTimeChange_2", timeItemsTimeChange);

} // namespace file_Card_TimeItemsTimeChange_2
} // namespace
} // namespace quellix
