// Card_AccountsFund_2: one deposit split over several accounts of a card
// (money account, time items alone or in a package bought with it, extra
// accounts, points, present money), booked all or none. Each credited
// account comes back with its detail, and its account and package.
#include "CardLedger.h"
#include "CommonVerbRegistry.h"
#include "MemberServiceData.h"

#include <QHash>

namespace quellix {
namespace {
namespace file_Card_AccountsFund_2 {

using L = CardLedger;
using D = MemberServiceData;

QString accountsFund(const SoapCall &call, const QString &args)
{
    return L::run(call, [&](const QSqlDatabase &db) {
        const L::Card c = L::card(db, L::paramInt(args, "CardID"));
        const QString billCode = L::param(args, "BillCode");
        const QDomDocument data = L::dataDocument(args);
        QDomDocument reply = L::okDocument();
        QDomElement out = reply.createElement(QStringLiteral("FundItems"));
        reply.documentElement().appendChild(out);
        // One package per package item of this deposit.
        QHash<qint64, qint64> packages;

        const QDomElement items = data.documentElement().firstChildElement(QStringLiteral("FundItems"));
        for (QDomElement in = items.firstChildElement(QStringLiteral("FundItem")); !in.isNull();
             in = in.nextSiblingElement(QStringLiteral("FundItem"))) {
            const qint64 itemId = L::attrInt(in, "ItemID");
            // A money line carries no uses.
            const double times =
                in.attribute(QStringLiteral("FundTime")).trimmed().isEmpty() ? 0 : L::attrNumber(in, "FundTime");
            const double money = L::attrNumber(in, "Money");
            const double fund = L::attrNumber(in, "FundMoney");
            if (times < 0 || money < 0 || fund < 0)
                throw L::Refusal{QStringLiteral("充值金额有误")};
            const QString cateText = in.attribute(QStringLiteral("AccountCate"));
            // Without a category, item -1 is the money account and an item a
            // time item.
            const int cate = !cateText.isEmpty() ? int(L::attrInt(in, "AccountCate"))
                                                 : (itemId == -1 ? int(L::Money) : itemId > 0 ? int(L::TimeItem) : 0);
            const QString lifeLimit = in.attribute(QStringLiteral("LifeLimitDate"));
            qint64 accountId = 0, packageId = 0, detailId = 0;
            if (cate == L::Money) {
                detailId = L::book(db, {c.id, L::Money, 0, money, std::min(fund, money), 0, L::Fund, billCode, {}});
            } else if (cate == L::TimeItem) {
                if (itemId <= 0)
                    throw L::Refusal{QStringLiteral("充值项目有误")};
                const QString packageItem = in.attribute(QStringLiteral("PackageItemID"));
                if (!packageItem.isEmpty() && L::attrInt(in, "PackageItemID") > 0) {
                    const qint64 key = L::attrInt(in, "PackageItemID");
                    if (!packages.contains(key))
                        packages.insert(key, D::exec(db, QStringLiteral("INSERT INTO SvrCardPackages (CardID, PackageItemID,"
                                                                        " BillCode, CreateTime, LifeLimitDate)"
                                                                        " VALUES (?,?,?,?,?)"),
                                                     {c.id, key, billCode, L::now(),
                                                      L::lifeLimitText(in.attribute(QStringLiteral("PackageLifeLimitDate")))})
                                                 .lastInsertId()
                                                 .toLongLong());
                    packageId = packages.value(key);
                }
                accountId = L::accountFor(db, c.id, L::TimeItem, itemId, packageId, 0, lifeLimit);
                detailId = L::book(db, {c.id, L::TimeItem, accountId, money, std::min(fund, money), times, L::Fund,
                                        billCode, {}});
            } else if (cate == L::Extra) {
                const qint64 aCate = L::attrInt(in, "ACateID");
                if (aCate == -1) {
                    detailId = L::book(db, {c.id, L::Points, 0, money, 0, 0, L::Fund, billCode, {}});
                } else {
                    const int kind = aCate == -2 ? L::Present : L::Extra;
                    accountId = L::accountFor(db, c.id, kind, 0, 0, aCate, lifeLimit);
                    detailId = L::book(db, {c.id, kind, accountId, money, std::min(fund, money), 0, L::Fund, billCode, {}});
                }
            } else {
                throw L::Refusal{QStringLiteral("充值项目有误")};
            }
            QDomElement o = reply.createElement(QStringLiteral("FundItem"));
            o.setAttribute(QStringLiteral("ID"), in.attribute(QStringLiteral("ID")));
            o.setAttribute(QStringLiteral("ItemID"), QString::number(itemId));
            o.setAttribute(QStringLiteral("FundTime"), L::number(times));
            o.setAttribute(QStringLiteral("FundMoney"), L::number(fund));
            o.setAttribute(QStringLiteral("Money"), L::number(money));
            o.setAttribute(QStringLiteral("DetailID"), QString::number(detailId));
            if (accountId > 0)
                o.setAttribute(QStringLiteral("AccountID"), QString::number(accountId));
            if (packageId > 0)
                o.setAttribute(QStringLiteral("PackageID"), QString::number(packageId));
            out.appendChild(o);
        }
        return L::text(reply);
    });
}

const CommonVerbRegistry::Registration registration("Card_AccountsFund_2", accountsFund);

} // namespace file_Card_AccountsFund_2
} // namespace
} // namespace quellix
